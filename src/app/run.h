// The fixed order of a whole run, and everything it shows on the console;
// and the two runs that write nothing: --check and --show.
#ifndef QUORL_APP_RUN_H_
#define QUORL_APP_RUN_H_

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/console.h"
#include "data/dos_path.h"
#include "os/file_error.h"

namespace quorl {

// Shown under the banner: exactly 80 characters, not centred.
inline constexpr std::string_view kCreditLine =
    "  quorl-bulletin  *  ranks the players of Quorl and writes the board "
    "bulletins  ";
static_assert(kCreditLine.size() == 80);

struct RunSettings {
  DriveMap drives;  // where the DOS drives live (--drive)
  // DOSBox's configuration, whose mounts give the drives --drive leaves
  // out.
  std::optional<std::string> dosbox_conf;
  std::optional<std::string> json;  // the JSON file to write, if any
  std::optional<std::string> html;  // the web page to write, if any
  std::optional<std::string> user;  // the account a root run acts as
  std::time_t now = 0;              // the time of the run
  bool quiet = false;               // --quiet: nothing on success
  bool log = false;  // standard output is no terminal: write a log's lines
  // Told each warning line, without the program's name.
  std::function<void(const std::string&)> warn;
};

// Runs the bulletin maker in the current folder: shows the banner, becomes
// the game's user when started as root, finds the game's files, reads the
// bulletin paths from the configuration and resolves them, loads the
// players, announces the two paths and writes both bulletins and any web
// files together. For a log (settings.log) the banner is one line with
// the local date and time, the version and the game's folder (logHeader),
// every file is announced, and a last line tells the players read, the
// files replaced or created and the time taken. Throws FileError at the
// first failure, before any later step; the console's colours are left for
// the caller to reset.
void runBulletinMaker(Console& console, const RunSettings& settings);

// Returns a log's first line: "2026-12-12 04:15:00 +0100 quorl-bulletin
// 1.2.0 in FOLDER as ACCOUNT", in local time; without " as ACCOUNT" when
// `account` is "".
std::string logHeader(std::time_t now, const std::string& folder,
                      const std::string& account = "");

struct CheckReport {
  std::string text;  // the report, a line each
  // The failure a run would end with after replacing the bulletins: the
  // web files', when they cannot be written.
  std::optional<FileError> failure;
};

// Goes through the steps of a run up to the writing, creating nothing, and
// returns a report of the account a run would act as, what it would write
// where (the bulletins, then the web files) and how many players it read.
// Throws FileError where a run would fail before replacing anything.
CheckReport checkRun(const RunSettings& settings);

// Returns the colour bulletin (or, when `colour` is false, the monochrome
// one) that a run in the current folder would write, decoded from code page
// 437 to UTF-8. Reads only the player file, as the run's account, and
// creates nothing. Throws FileError where a run would fail to find the
// game's files (no configuration in the folder), or when the player file
// cannot be read.
std::string showBulletin(const RunSettings& settings, bool colour);

}  // namespace quorl

#endif  // QUORL_APP_RUN_H_
