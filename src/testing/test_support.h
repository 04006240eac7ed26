// Helpers shared by the tests of every layer, and only by tests:
// temporary game folders, player records, folder listings, runs of the
// built program, and a check for the failures the program reports.
#ifndef QUORL_TESTING_TEST_SUPPORT_H_
#define QUORL_TESTING_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "os/folder_locks.h"

namespace quorl::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }
  // Returns path() + "/" + name.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Makes `dir` the current folder for the object's lifetime.
class CurrentDir {
 public:
  explicit CurrentDir(const std::string& dir);
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;
  ~CurrentDir();

 private:
  std::string previous_;
};

// Last night's bulletins, as a game folder holds them before a run.
inline const std::string kOldMono = "last night's monochrome bulletin\r\n";
inline const std::string kOldColour = "last night's colour bulletin\r\n";

// Returns the names in the folder `dir`; here and below, a folder's lock
// file (kLockFileName), which stays between runs, is left out.
std::set<std::string> entriesOf(const std::string& dir);

// Returns the names in `dir` other than `expected`, such as leftover
// temporary files.
std::set<std::string> strayEntries(const std::string& dir,
                                   const std::set<std::string>& expected);

// Returns every path under `dir`, relative to it, with the bytes of each
// file ("(folder)" for a folder, "-> TARGET" for a link).
std::map<std::string, std::string> snapshot(const std::string& dir);

// Returns the paths under `dir`, relative to it.
std::set<std::string> treeOf(const std::string& dir);

// Returns `n` spaces, for writing out expected lines.
std::string sp(std::size_t n);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
bool exists(const std::string& path);

// Returns one 110-byte player record: `name` padded with spaces to 30 bytes
// at offset 30, the counters little-endian from offset 70, and filler in the
// two unused text fields.
std::string playerRecord(std::string_view name,
                         const std::array<std::int32_t, 10>& counters);

// Returns a configuration of 14 lines: 12 filler lines, then the two paths.
std::string configFor(std::string_view monochrome, std::string_view colour);

// The records of three players: Ann (money 500, pairs 3), Bob (-250, 7)
// and Cy (12,345,678).
std::string threePlayers();

// Makes `dir` a game folder: quorl.cnf naming `mono` and `colour`, the three
// players, and last night's mono.txt and colour.ans.
void makeGame(const std::string& dir, std::string_view mono = "mono.txt",
              std::string_view colour = "colour.ans");

// The files makeGame makes.
inline const std::set<std::string> kGameFiles = {"quorl.cnf", "player.dat",
                                                 "mono.txt", "colour.ans"};

// Returns shell lines that wait, at most 10 seconds, until a temporary file
// of the run started in the background as $pid exists in the current
// folder (its name starting ".mono"), then run `action`; exit 90 when none
// came.
std::string waitForTempFileThen(const std::string& action);

// Succeeds when `step` throws FileError whose file() is `file` and whose
// reason() holds `reason_part`; the failure says what happened instead.
::testing::AssertionResult throwsFileError(const std::function<void()>& step,
                                           const std::string& file,
                                           const std::string& reason_part);

// Shell lines that open the FIFO "pipe" in the current folder as a reader
// that never reads, and fill it: a run writing to it then waits there.
inline constexpr char kFillPipe[] =
    "exec 3<>pipe\n"
    "dd if=/dev/zero bs=4096 count=16 >&3 2>/dev/null\n";

struct RunResult {
  int status;  // the exit status, or 128 + the signal that ended the run
  std::string out;
  std::string err;
};

// Runs `shell_prefix` then `program` (the built program when empty) with
// `args` in `dir` through the shell, standard output going to a file (not
// a terminal).
RunResult runProgram(const std::string& dir, const std::string& args = "",
                     const std::string& shell_prefix = "",
                     const std::string& program = "");

// Returns a copy of the built program in a folder that every user may
// read, for runs as another user (setpriv) wherever the build lies; in a
// cross build, a script that runs the copy through the emulator. Made once.
const std::string& programForEveryUser();

// Runs the shell `script` in `dir` with PROGRAM set to the built program's
// path, and returns the script's exit status.
int runScript(const std::string& dir, const std::string& script);

}  // namespace quorl::testing

#endif  // QUORL_TESTING_TEST_SUPPORT_H_
