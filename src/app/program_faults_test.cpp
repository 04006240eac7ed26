// End-to-end runs under real faults: failed and interrupted renames, runs
// at once, hard kills, the game's own files and devices as bulletins,
// endless, huge and blocking inputs, other users' bulletins.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "os/accounts.h"
#include "os/folder_locks.h"
#include "os/testing/fixtures.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::playerRecord;
using testing::readFile;
using testing::runProgram;
using testing::runScript;
using testing::TempDir;
using testing::writeFile;

// An address-space limit binds the emulator too, which needs far more than
// the program does.
#if defined(QUORL_EMULATED)
constexpr bool kSanitized = true;
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using testing::entriesOf;
using testing::kOldColour;
using testing::kOldMono;
using testing::makeGame;

TEST(Faults, ASecondRunWaitsForTheFirstsLock) {
  const TempDir dir;
  makeGame(dir.path());
  // Another run's lock: a write lock on the folder's lock file, released
  // after a second.
  testing::AnotherRunsLock held(dir.path());
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    held.release();
  });
  const auto result = runProgram(dir.path());
  release.join();
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string waiting = "Waiting for the lock " + dir.path() + "/" +
                              kLockFileName + ", held by another process\n";
  EXPECT_NE(result.out.find(waiting), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(waiting), result.out.rfind(waiting));  // once
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
}

TEST(Faults, RunsAtOnceNeverLeaveAMixedPair) {
  // Two games write the same two bulletins, ten runs at once.
  const TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  for (const char* game : {"a", "b"}) {
    writeFile(dir / (std::string(game) + "/quorl.cnf"),
              testing::configFor("../mono.txt", "../colour.ans"));
    writeFile(dir / (std::string(game) + "/player.dat"),
              playerRecord(std::string("Player of game ") + game, {1, 1}));
  }
  ASSERT_EQ(runScript(dir.path(),
                      "for i in 1 2 3 4 5; do\n"
                      "  (cd a && \"$PROGRAM\" >/dev/null) &\n"
                      "  (cd b && \"$PROGRAM\" >/dev/null) &\n"
                      "done\n"
                      "wait\n"),
            0);
  const std::string mono = readFile(dir / "mono.txt");
  const std::string colour = readFile(dir / "colour.ans");
  const bool a = mono.find("game a") != std::string::npos;
  EXPECT_EQ(colour.find(a ? "game a" : "game b") != std::string::npos, true);
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"a", "b", "mono.txt", "colour.ans"}));
}

TEST(Faults, ANextRunClearsTheLeftoversOfAHardKill) {
  const TempDir dir;
  // The colour path is a FIFO whose reader does not read: the run waits
  // there, its new monochrome bulletin made, and is killed.
  makeGame(dir.path(), "mono.txt", "pipe");
  testing::makeFifo(dir / "pipe", 0600);
  ASSERT_EQ(runScript(dir.path(), std::string(testing::kFillPipe) +
                                      "\"$PROGRAM\" >/dev/null 2>&1 &\n"
                                      "pid=$!\n" +
                                      testing::waitForTempFileThen(
                                          "sleep 0.1; kill -9 $pid")),
            0);
  EXPECT_EQ(entriesOf(dir.path()).size(), 6u);  // with the leftover
  writeFile(dir / ".mono.txt.keep", "look-alike");
  writeFile(dir / ".mono.txt.AB12cd", "another program's");
  writeFile(dir / "quorl.cnf", testing::configFor("mono.txt", "colour.ans"));
  const auto result = runProgram(dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"quorl.cnf", "player.dat", "mono.txt",
                                   "colour.ans", "pipe", ".mono.txt.keep",
                                   ".mono.txt.AB12cd"}));
}

TEST(Faults, GameFilesDevicesAndEndlessInputsAreRefusedQuickly) {
  struct Case {
    const char* name;
    const char* set_up;  // shell commands in the game folder
    const char* message_part;
  };
  const Case cases[] = {
      {"player.dat as the monochrome bulletin",
       "sed -i '13s/.*/player.dat\\r/' quorl.cnf",
       "player.dat: is the game's own file player.dat"},
      {"quorl.cnf as the colour bulletin",
       "sed -i '14s/.*/quorl.cnf\\r/' quorl.cnf",
       "quorl.cnf: is the game's own file quorl.cnf"},
      {"a link to player.dat as a bulletin",
       "ln -s player.dat link; sed -i '14s/.*/link\\r/' quorl.cnf",
       "link: is the game's own file player.dat"},
      {"a FIFO as quorl.cnf", "rm quorl.cnf; mkfifo quorl.cnf",
       "quorl.cnf: is a FIFO, not a regular file"},
      {"a FIFO as player.dat", "rm player.dat; mkfifo player.dat",
       "player.dat: is a FIFO, not a regular file"},
      {"/dev/zero as quorl.cnf", "rm quorl.cnf; ln -s /dev/zero quorl.cnf",
       "quorl.cnf: is a character device, not a regular file"},
      {"/dev/zero as player.dat", "rm player.dat; ln -s /dev/zero player.dat",
       "player.dat: is a character device, not a regular file"},
      // Past 2 GiB: a 32-bit build must measure it with 64-bit offsets.
      {"a sparse 3 GB player.dat", "truncate -s 3G player.dat",
       "player.dat: holds 29283868 records, more than the game's limit of "
       "32767"},
      {"a 100 MB quorl.cnf without a line break",
       "head -c 100000000 /dev/zero | tr '\\0' x >quorl.cnf",
       "quorl.cnf: item 1 does not end within the first 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    makeGame(dir.path());
    ASSERT_EQ(runScript(dir.path(), c.set_up), 0);
    // 64 MB of address space is far more than a run needs (unchecked under
    // a sanitizer or an emulator, which reserve far more themselves).
    const auto result =
        runProgram(dir.path(), "",
                   kSanitized ? "timeout 10" : "ulimit -v 65536; timeout 10");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("quorl-bulletin: " + std::string(c.message_part)),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
    EXPECT_EQ(readFile(dir / "colour.ans"), kOldColour);
  }
}

TEST(Faults, AnotherUsersBulletinIsNeverLockedAwayFromIt) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to act as two users";
  struct Case {
    const char* name;
    std::uint32_t mode;
    int status;
    const char* err;
  };
  const char* const warning =
      "quorl-bulletin: warning: mono.txt: cannot keep the owner (user 4001, "
      "group 4001); the new file belongs to user 4002, group 4002\n";
  const Case cases[] = {
      {"only its owner may read it", 0600, 1,
       "quorl-bulletin: mono.txt: belongs to user 4001, who alone may read "
       "it, and the new file cannot be given to that user; run as that user "
       "or root\n"},
      {"others may read it", 0644, 0, warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    makeGame(dir.path());
    testing::setPermissions(dir.path(), 0777);
    testing::setOwner(dir / "colour.ans", 4002, 4002);
    testing::setOwner(dir / "mono.txt", 4001, 4001);
    testing::setPermissions(dir / "mono.txt", c.mode);
    const auto result = runProgram(
        dir.path(), "", "setpriv --reuid=4002 --regid=4002 --clear-groups",
        testing::programForEveryUser());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(dir / "mono.txt") == kOldMono, c.status != 0);
    EXPECT_EQ(readFile(dir / "colour.ans") == kOldColour, c.status != 0);
    EXPECT_EQ(testing::infoOf(dir / "mono.txt").user,
              c.status != 0 ? 4001u : 4002u);
    EXPECT_EQ(entriesOf(dir.path()),
              (std::set<std::string>{"quorl.cnf", "player.dat", "mono.txt",
                                     "colour.ans"}));
  }
}

TEST(Faults, AFolderThatRefusesNewFilesIsNamedAsTheFolder) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to act as another user";
  const TempDir dir;
  makeGame(dir.path(), "ro/mono.txt", "colour.ans");
  fs::create_directory(dir / "ro");
  writeFile(dir / "ro/mono.txt", kOldMono);
  testing::setPermissions(dir / "ro/mono.txt", 0666);
  testing::setPermissions(dir.path(), 0777);
  testing::setPermissions(dir / "ro", 0555);
  const auto result = runProgram(
      dir.path(), "", "setpriv --reuid=4002 --regid=4002 --clear-groups",
      testing::programForEveryUser());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "quorl-bulletin: " + dir.path() +
                            "/ro: cannot create a new file in this folder for "
                            "ro/mono.txt: Permission denied for user 4002\n");
}

}  // namespace
}  // namespace quorl

namespace quorl {
namespace {

// With standard error closed, a warning must not land in a file the run
// opens in its place.
TEST(Faults, ClosedStandardDescriptorsTakeNoFile) {
  const TempDir dir;
  makeGame(dir.path());
  ASSERT_EQ(runScript(dir.path(), "\"$PROGRAM\" 7 <&- >&- 2>&-\n"), 0);
  for (const char* name : {"mono.txt", "colour.ans"}) {
    const std::string bulletin = readFile(dir / name);
    EXPECT_EQ(bulletin.find("warning"), std::string::npos) << name;
    EXPECT_NE(bulletin.find("Ann"), std::string::npos) << name;
  }
}

// A log the run is handed (--json /dev/stdout >>log) is written where it
// stands: appended to, never replaced, its history kept.
TEST(Faults, AFileHandedOpenIsAppendedToNotReplaced) {
  const TempDir dir;
  makeGame(dir.path());
  writeFile(dir / "log.txt", "last night\n");
  const FileInfo before = testing::infoOf(dir / "log.txt");
  ASSERT_EQ(runScript(dir.path(),
                      "\"$PROGRAM\" --json /dev/stdout >>log.txt 2>err.txt\n"),
            0)
      << readFile(dir / "err.txt");
  const std::string log = readFile(dir / "log.txt");
  EXPECT_EQ(log.rfind("last night\n", 0), 0u) << log;
  EXPECT_NE(log.find("\"players\": 3"), std::string::npos) << log;
  EXPECT_TRUE(testing::infoOf(dir / "log.txt").sameFile(before));
}

// An output named as one of the game's files in another case is the same
// file to DOS, and, on a file system where each spelling is a file of its
// own, no identity tells them apart: refused before anything is made.
TEST(Faults, GameFilesAreRefusedByNameInAnyCase) {
  struct Case {
    const char* item;
    bool player_file;
    const char* err;
  };
  const Case cases[] = {
      // An absolute path is used as written: on ext4 a new file QUORL.CNF
      // would be made beside quorl.cnf; on exFAT over FUSE, another inode.
      {"/QUORL.CNF", true,
       "/QUORL.CNF: is the game's own file quorl.cnf in another spelling, "
       "the same file to DOS; refusing to write over it\n"},
      {"PLAYER.DAT", false,
       "PLAYER.DAT: is the game's own file player.dat in another spelling, "
       "the same file to DOS; refusing to write over it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TempDir dir;
    const std::string absolute = *c.item == '/' ? dir.path() : "";
    makeGame(dir.path(), absolute + c.item, "colour.ans");
    if (!c.player_file) fs::remove(dir / "player.dat");
    const auto before = testing::snapshot(dir.path());
    const auto result = runProgram(dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "quorl-bulletin: " + (absolute.empty() ? "" : absolute) + c.err);
    EXPECT_EQ(testing::snapshot(dir.path()), before);
  }
}

// In a sticky folder only a file's owner may replace it: another user's
// bulletin there is refused, and another user's look-alike leftover is
// left alone.
TEST(Faults, AnotherUsersFilesInAStickyFolderAreLeftAlone) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to act as other users";
  const TempDir dir;
  makeGame(dir.path(), "shared/mono.txt", "colour.ans");
  testing::setPermissions(dir.path(), 0777);
  fs::create_directory(dir / "shared");
  testing::setPermissions(dir / "shared", 01777);
  writeFile(dir / "shared/.mono.txt.quorl-AbC123", "someone else's");
  testing::setOwner(dir / "shared/.mono.txt.quorl-AbC123", 4001, 4001);
  for (const char* name : {"player.dat", "colour.ans", "quorl.cnf"}) {
    testing::setOwner(dir / name, 4002, 4002);
  }
  const std::string as_4002 =
      "setpriv --reuid=4002 --regid=4002 --clear-groups";
  // The leftover of another user is not cleared by a run that succeeds.
  auto result =
      runProgram(dir.path(), "", as_4002, testing::programForEveryUser());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(dir / "shared/.mono.txt.quorl-AbC123"), "someone else's");

  testing::setOwner(dir / "shared/mono.txt", 4001, 4001);
  testing::setPermissions(dir / "shared/mono.txt", 0666);
  const std::string before = readFile(dir / "shared/mono.txt");
  result = runProgram(dir.path(), "", as_4002, testing::programForEveryUser());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quorl-bulletin: shared/mono.txt: belongs to user 4001 in a "
            "sticky folder, where only its owner may replace it; refusing to "
            "write it\n");
  EXPECT_EQ(readFile(dir / "shared/mono.txt"), before);
  const auto check = runProgram(dir.path(), "--check", as_4002,
                                testing::programForEveryUser());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, result.err);
}

// A terminal the run has none of (/dev/tty under setsid) is no FIFO, and
// --check finds it as the run does.
TEST(Faults, ATerminalTheRunHasNoneOfIsNamedAsSuch) {
  const TempDir dir;
  makeGame(dir.path());
  ASSERT_EQ(runScript(dir.path(),
                      "setsid -w \"$PROGRAM\" --json /dev/tty --check "
                      ">/dev/null 2>check.txt;"
                      "echo $? >>check.txt\n"
                      "setsid -w \"$PROGRAM\" --json /dev/tty >/dev/null "
                      "2>run.txt;"
                      "echo $? >>run.txt\n"),
            0);
  const std::string expected =
      "quorl-bulletin: /dev/tty: is a device that cannot be opened now (No "
      "such device or address), such as a terminal the run has none of; ";
  EXPECT_EQ(readFile(dir / "check.txt"),
            expected +
                "a run would replace the bulletins but not the web files\n1\n");
  EXPECT_EQ(
      readFile(dir / "run.txt"),
      expected + "the bulletins were replaced, the web files were not\n1\n");
  // The board's bulletins come first.
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
}

// Two users of the group that may write a bulletin folder share its lock
// file; it is open to no one else.
TEST(Faults, AGroupThatWritesTheFolderSharesItsLock) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to act as other users";
  const TempDir dir;
  makeGame(dir.path());
  testing::setPermissions(dir.path(), 02775);
  for (const char* name :
       {"", "/quorl.cnf", "/player.dat", "/mono.txt", "/colour.ans"}) {
    testing::setOwner((dir.path() + name), 4001, 4001);
    if (*name != '\0') testing::setPermissions((dir.path() + name), 0664);
  }
  for (const char* user : {"4001", "4002"}) {
    SCOPED_TRACE(user);
    const auto result = runProgram(dir.path(), "",
                                   std::string("setpriv --reuid=") + user +
                                       " --regid=" + user + " --groups=4001",
                                   testing::programForEveryUser());
    EXPECT_EQ(result.status, 0) << result.err;
  }
  const FileInfo lock = testing::infoOf(dir / kLockFileName);
  EXPECT_EQ(lock.permissions(), 0660u);
  EXPECT_EQ(lock.group, 4001u);
}

}  // namespace
}  // namespace quorl
