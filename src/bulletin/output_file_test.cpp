/*
 * Tests replaceOutputs and its one-path wrapper on real files, each case in a fresh TempDir: what
 * each kind of starting path becomes, what failures report and leave behind, how a failed or
 * signalled commit is rolled back, how another run's folder lock is waited on or given up, which
 * leftovers are cleared, which targets are refused, and how long names and read-only folders
 * behave. After each run, strayEntries checks that the folder holds only the expected names, so a
 * temporary file left behind fails the test.
 */
#include "bulletin/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/test_support.h"
#include "data/file_error.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Uses the path as its own shown name, so the FileError tests can compare error.file() with the
// path itself.
void replaceWith(const std::string& path, std::string_view bytes,
                 const ReplaceOptions& options = {}) {
  replaceOutputs({{path, path}}, {bytes}, options);
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// umask can only be read by setting it, so it is set to 0 and put back at once; the absent-path
// case compares the new file's mode with 0666 less this mask, e.g. 0644 for a mask of 022.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Returns the names in `dir` other than `expected`, such as leftover
// temporary files.
std::vector<std::string> strayEntries(
    const std::string& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> stray;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Compares whole names, so a temporary file such as ".b.txt.XXXXXX" beside b.txt is reported
    // as stray.
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      stray.push_back(name);
    }
  }
  return stray;
}

TEST(OutputFile, ResultForEachStartingStateOfThePath) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;  // returns the path
    std::function<void(const TempDir&, const std::string&)> check;
    std::vector<std::string> entries;  // what the folder holds afterwards
  };
  // Each case starts in its own TempDir and writes "new"; afterwards the folder must hold exactly
  // `entries`, which is empty for /dev/null since nothing is made in the folder.
  const Case cases[] = {
      {"absent: created with 0666 less the umask",
       [](const TempDir& d) { return d / "b.txt"; },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(modeOf(path) & 07777, 0666 & ~currentUmask());
       },
       {"b.txt"}},
      {"regular 0640: replaced, mode kept",
       [](const TempDir& d) {
         writeFile(d / "b.txt", "old bulletin");
         ::chmod((d / "b.txt").c_str(), 0640);
         return d / "b.txt";
       },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(modeOf(path) & 07777, 0640u);
       },
       {"b.txt"}},
      {"symlink: the link stays, its target is replaced",
       [](const TempDir& d) {
         fs::create_directory(d / "real");
         writeFile(d / "real/b.txt", "old");
         // A relative link, resolved from the link's folder; the check on real/ shows the
         // temporary file was made in the target's folder and then removed.
         fs::create_symlink("real/b.txt", d / "link");
         return d / "link";
       },
       [](const TempDir& d, const std::string&) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(readFile(d / "real/b.txt"), "new");
         EXPECT_TRUE(strayEntries(d / "real", {"b.txt"}).empty());
       },
       {"link", "real"}},
      {"dangling symlink: its target is created",
       [](const TempDir& d) {
         // The link points at an absent file, so the plan follows it to target.txt and creates
         // that file, leaving the link as it is.
         fs::create_symlink(d / "target.txt", d / "link");
         return d / "link";
       },
       [](const TempDir& d, const std::string&) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(readFile(d / "target.txt"), "new");
       },
       {"link", "target.txt"}},
      {"/dev/null: written in place, stays a device",
       [](const TempDir&) { return std::string("/dev/null"); },
       [](const TempDir&, const std::string& path) {
         // Written in place, so the device keeps its type instead of being renamed over by a
         // regular file.
         EXPECT_TRUE(S_ISCHR(modeOf(path)));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = c.set_up(dir);
    EXPECT_NO_THROW(replaceWith(path, "new"));
    c.check(dir, path);
    EXPECT_EQ(strayEntries(dir.path(), c.entries), std::vector<std::string>{});
  }
}

TEST(OutputFile, WritesAFifoInPlace) {
  const TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader is started first so the pipe has a reading end while replaceWith writes; readFile
  // ends when the writer closes it.
  std::thread reader([&] { received = readFile(fifo); });
  EXPECT_NO_THROW(replaceWith(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  // Still a FIFO afterwards, so it was written in place and not replaced.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(strayEntries(dir.path(), {"pipe"}), std::vector<std::string>{});
}

TEST(OutputFile, FailuresLeaveTheOldFileAndNothingElse) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;
    const char* reason_part;
  };
  // Each path fails at a different step, and each FileError must name the path and carry the
  // system's reason text; /dev/full is a character device, so it is written in place and the write
  // itself fails. old.txt, written before the attempt, must be untouched.
  const Case cases[] = {
      {"folder",
       [](const TempDir& d) {
         fs::create_directory(d / "folder");
         return d / "folder";
       },
       "Is a directory"},
      {"trailing slash", [](const TempDir& d) { return d / "none/"; },
       "Is a directory"},
      {"missing parent folder",
       [](const TempDir& d) { return d / "none/b.txt"; },
       "No such file or directory"},
      {"parent is a file", [](const TempDir& d) { return d / "old.txt/b.txt"; },
       "Not a directory"},
      {"full disk", [](const TempDir&) { return std::string("/dev/full"); },
       "No space left on device"},
      {"name too long",
       [](const TempDir& d) { return d / std::string(100'000, 'x'); },
       "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    writeFile(dir / "old.txt", "old bulletin");
    const std::string path = c.set_up(dir);
    try {
      replaceWith(path, std::string(10'000, 'x'));
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), path);
      EXPECT_NE(error.reason().find(c.reason_part), std::string::npos)
          << error.reason();
    }
    EXPECT_EQ(readFile(dir / "old.txt"), "old bulletin");
    // "folder" is listed only for the case that creates it; a listed name that is absent does not
    // count as stray.
    auto stray = strayEntries(dir.path(), {"old.txt", "folder"});
    EXPECT_EQ(stray, std::vector<std::string>{});
  }
}

TEST(OutputFile, TwoOutputsForOnePathLeaveTheLastWhole) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  // Both outputs resolve to one target; the second output's bytes win and no temporary file of the
  // first is left.
  replaceOutputs({{dir / "b.txt", "b.txt"}, {dir / "b.txt", "b.txt"}},
                 {"monochrome", "colour"}, {});
  EXPECT_EQ(readFile(dir / "b.txt"), "colour");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::vector<std::string>{});
}

// Four outputs, two of them new, in two folders; `rename_new` fails or is
// interrupted at one rename. Every old file must stay byte for byte, the
// new ones must not appear, and nothing may be left over.
TEST(OutputFile, AFailedOrInterruptedCommitPutsEveryOldFileBack) {
  // A signal case lets its rename go through and leaves SIGTERM pending, so the commit notices it
  // after that rename and undoes every rename made, the successful one included.
  struct Case {
    const char* name;
    int failing_rename;  // 1 to 4
    bool signal;         // SIGTERM arrives at that rename, which succeeds
  };
  const Case cases[] = {
      {"first rename fails", 1, false},
      {"second rename fails", 2, false},
      {"third rename fails", 3, false},
      {"fourth rename fails", 4, false},
      {"SIGTERM at the first rename", 1, true},
      {"SIGTERM at the last rename", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    fs::create_directory(dir / "web");
    writeFile(dir / "m.txt", "old monochrome");
    writeFile(dir / "c.ans", "old colour");
    // m.txt and c.ans exist and must be restored; web/s.json and new.html are new, so the rollback
    // must remove them instead.
    const std::vector<OutputTarget> outputs = {{dir / "m.txt", "m.txt"},
                                               {dir / "c.ans", "c.ans"},
                                               {dir / "web/s.json", "s.json"},
                                               {dir / "new.html", "new.html"}};
    ReplaceOptions options;
    int calls = 0;
    options.rename_new = [&](const char* from, const char* to) {
      // Counts renames across all four outputs, so failing_rename picks which one fails; a failure
      // sets errno to EXDEV and returns -1 without renaming.
      if (++calls == c.failing_rename) {
        if (c.signal) {
          ::raise(SIGTERM);  // blocked: stays pending
        } else {
          errno = EXDEV;
          return -1;
        }
      }
      return ::rename(from, to);
    };
    try {
      replaceOutputs(outputs, {"1", "2", "3", "4"}, options);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      // A failed rename is reported against that output's shown name; an interrupted commit is
      // reported against m.txt, the first output, whichever rename the signal came at.
      const std::string expected =
          c.signal
              ? "m.txt"
              : outputs[static_cast<std::size_t>(c.failing_rename - 1)].shown;
      EXPECT_EQ(error.file(), expected);
      EXPECT_NE(error.reason().find(c.signal ? "interrupted by SIGTERM"
                                             : "cannot replace"),
                std::string::npos)
          << error.reason();
    }
    EXPECT_EQ(readFile(dir / "m.txt"), "old monochrome");
    EXPECT_EQ(readFile(dir / "c.ans"), "old colour");
    EXPECT_EQ(strayEntries(dir.path(), {"m.txt", "c.ans", "web"}),
              std::vector<std::string>{});
    // The new web file must be gone too, leaving the web folder empty.
    EXPECT_EQ(strayEntries(dir / "web", {}), std::vector<std::string>{});
  }
}

TEST(OutputFile, WaitsForAnotherRunsLockThenWrites) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  // flock locks belong to an open file description, so this separate open of the folder conflicts
  // with the run's lock even within one process.
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  std::atomic<int> waits{0};
  ReplaceOptions options;
  options.on_wait = [&](const std::string&) { ++waits; };
  // The run blocks in the lock step; the loop below polls until on_wait has fired, then waits 200
  // ms more to show that nothing was written meanwhile.
  std::thread run([&] { replaceWith(dir / "b.txt", "new", options); });
  while (waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readFile(dir / "b.txt"), "old");  // still waiting
  ::close(held);
  // Closing `held` released the lock, so the run can finish; waits stays 1 because the wait is
  // reported once.
  run.join();
  EXPECT_EQ(waits, 1);  // said once
  EXPECT_EQ(readFile(dir / "b.txt"), "new");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::vector<std::string>{});
}

TEST(OutputFile, GivesUpOnALockHeldTooLong) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ReplaceOptions options;
  // Far shorter than kLockWait so the test ends quickly; the error names the locked folder, not
  // the file.
  options.lock_wait = std::chrono::milliseconds(300);
  try {
    replaceWith(dir / "b.txt", "new", options);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), dir.path());
    EXPECT_NE(error.reason().find("gave up waiting"), std::string::npos);
  }
  ::close(held);
  EXPECT_EQ(readFile(dir / "b.txt"), "old");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::vector<std::string>{});
}

TEST(OutputFile, RemovesLeftoversOfKilledRunsOnly) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  // Each name misses the pattern ".b.txt." plus exactly six letters or digits in one way and must
  // survive; .b.txt.DIR123 is turned into a folder below, since only regular files are removed.
  const std::vector<std::string> kept = {
      ".b.txt.ABC12",    // five letters
      ".b.txt.ABC1234",  // seven
      ".b.txt.AB-123",   // not a letter
      "b.txt.ABC123",    // no leading dot
      ".c.txt.ABC123",   // another file's
      ".b.txtxABC123",   // no dot before the letters
      ".b.txt.DIR123",   // a folder
  };
  for (const std::string& name : kept) writeFile(dir / name, "keep");
  fs::remove(dir / ".b.txt.DIR123");
  fs::create_directory(dir / ".b.txt.DIR123");
  // Both match the pattern, one in mixed case with digits, so both must be removed.
  writeFile(dir / ".b.txt.aZ09xy", "leftover");
  writeFile(dir / ".b.txt.QQQQQQ", "leftover");

  replaceWith(dir / "b.txt", "new");
  std::vector<std::string> expected = kept;
  expected.push_back("b.txt");
  // `expected` holds neither leftover, so either one remaining shows up as stray.
  EXPECT_EQ(strayEntries(dir.path(), expected), std::vector<std::string>{});
  for (const std::string& name : kept) {
    EXPECT_TRUE(testing::exists(dir / name)) << name;
  }
}

TEST(OutputFile, RefusesTheGameFilesDisksAndSockets) {
  const TempDir dir;
  writeFile(dir / "player.dat", "players");
  writeFile(dir / "quorl.cnf", "settings");
  fs::create_symlink("player.dat", dir / "link");
  // Making a block device usually needs privilege, so that case is added only when mknod succeeds.
  const bool can_mknod =
      ::mknod((dir / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "sock";
  // The zero-filled address keeps a terminating NUL after the copied path because the path is
  // shorter than sun_path; bind then makes the socket file at that path.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);

  ReplaceOptions options;
  options.game_files = {dir / "quorl.cnf", dir / "player.dat"};
  struct Case {
    std::string path;
    const char* reason_part;
  };
  // "link" is refused because it leads to player.dat, so the check is made on final targets, not
  // on the names given.
  std::vector<Case> cases = {
      {dir / "player.dat", "the game's own file"},
      {dir / "quorl.cnf", "the game's own file"},
      {dir / "link", "the game's own file"},
      {dir / "sock", "is a socket"},
  };
  if (can_mknod) cases.push_back({dir / "disk", "is a block device"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      // A valid m.txt goes first; its absence afterwards shows the refusal happens while planning,
      // before any output is written.
      replaceOutputs({{dir / "m.txt", "m.txt"}, {c.path, c.path}}, {"m", "c"},
                     options);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), c.path);
      EXPECT_NE(error.reason().find(c.reason_part), std::string::npos)
          << error.reason();
    }
    EXPECT_FALSE(testing::exists(dir / "m.txt"));
  }
  ::close(sock);
  EXPECT_EQ(readFile(dir / "player.dat"), "players");
  EXPECT_EQ(readFile(dir / "quorl.cnf"), "settings");
}

TEST(OutputFile, NamesUpToTheFileSystemsLimitWork) {
  const TempDir dir;
  // A name at the limit leaves no room for ".NAME.XXXXXX", eight bytes longer, so replacing it
  // works only if NAME is shortened in the temporary file's name.
  const long limit = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
  const std::string name(static_cast<std::size_t>(limit), 'n');
  writeFile(dir / name, "old");
  replaceWith(dir / name, "new");
  EXPECT_EQ(readFile(dir / name), "new");
  // A new file whose temporary name, 258 bytes, is also over any limit below that.
  replaceWith(dir / std::string(250, 'm'), "new");
  EXPECT_EQ(strayEntries(dir.path(), {name, std::string(250, 'm')}),
            std::vector<std::string>{});
}

TEST(OutputFile, AFolderThatRefusesNewFilesIsNamed) {
  // Root passes the folder's permission checks, so the refusal would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const TempDir dir;
  fs::create_directory(dir / "ro");
  writeFile(dir / "ro/b.txt", "old");
  ::chmod((dir / "ro/b.txt").c_str(), 0666);
  ::chmod((dir / "ro").c_str(), 0555);
  // The file itself is writable but its folder is 0555, so no temporary file can be made beside it
  // and the error names the folder; the write bit is given back afterwards so that b.txt can be
  // removed again.
  try {
    replaceWith(dir / "ro/b.txt", "new");
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), dir / "ro");
  }
  ::chmod((dir / "ro").c_str(), 0755);
}

}  // namespace
}  // namespace quorl
