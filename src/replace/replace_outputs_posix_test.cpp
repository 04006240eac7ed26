// The replacement on POSIX: links, permission bits and owners, FIFOs,
// devices and sockets, ACLs, sticky and set-group-ID folders.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/folder.h"
#include "os/folder_locks.h"
#include "os/testing/fixtures.h"
#include "replace/replace_outputs.h"
#include "testing/operation_faults.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::strayEntries;
using testing::TempDir;
using testing::writeFile;

void replaceWith(const std::string& path, std::string_view bytes,
                 const ReplaceOptions& options = {}) {
  replaceOutputs({{{path, path}, std::string(bytes)}}, options);
}

using testing::infoOf;
using testing::setPermissions;


TEST(ReplaceOutputs, ResultForEachStartingStateOfThePath) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;  // returns the path
    std::function<void(const TempDir&, const std::string&)> check;
    std::set<std::string> entries;  // what the folder holds afterwards
  };
  const Case cases[] = {
      {"absent: created with 0666 less the umask",
       [](const TempDir& d) { return d / "b.txt"; },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(infoOf(path).permissions(), newFilePermissions());
       },
       {"b.txt"}},
      {"regular 0640: replaced, mode kept",
       [](const TempDir& d) {
         writeFile(d / "b.txt", "old bulletin");
         setPermissions(d / "b.txt", 0640);
         return d / "b.txt";
       },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(infoOf(path).permissions(), 0640u);
       },
       {"b.txt"}},
      {"symlink: the link stays, its target is replaced",
       [](const TempDir& d) {
         fs::create_directory(d / "real");
         writeFile(d / "real/b.txt", "old");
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
         EXPECT_TRUE(infoOf(path).isCharDevice());
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = c.set_up(dir);
    EXPECT_NO_THROW(replaceWith(path, "new"));
    c.check(dir, path);
    EXPECT_EQ(strayEntries(dir.path(), c.entries), std::set<std::string>{});
  }
}

TEST(ReplaceOutputs, WritesAFifoInPlaceOnlyWhileAProgramReadsIt) {
  const TempDir dir;
  const std::string fifo = dir / "pipe";
  testing::makeFifo(fifo);
  writeFile(dir / "m.txt", "old");

  // Nobody reads: the run fails at once, and the other output stays.
  EXPECT_TRUE(testing::throwsFileError(
      [&] {
        replaceOutputs(
            {{{dir / "m.txt", "m.txt"}, "new"}, {{fifo, "pipe"}, "x"}}, {});
      },
      "pipe",
      "is a FIFO that no program is reading; nothing was written to it"));
  EXPECT_EQ(readFile(dir / "m.txt"), "old");

  // A reader: it gets the bytes, larger than the pipe holds at once.
  testing::FifoReader reader(fifo);
  const std::string bytes(300'000, 'p');
  EXPECT_NO_THROW(replaceOutputs(
      {{{dir / "m.txt", "m.txt"}, "new"}, {{fifo, "pipe"}, bytes}}, {}));
  const std::string received = reader.finish();
  EXPECT_TRUE(received == bytes) << received.size() << " bytes received";
  EXPECT_EQ(readFile(dir / "m.txt"), "new");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(strayEntries(dir.path(), {"pipe", "m.txt"}),
            std::set<std::string>{});
}

TEST(ReplaceOutputs, FailuresLeaveTheOldFileAndNothingElse) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;
    const char* reason_part;
  };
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
       [](const TempDir& d) { return d / "none/b.txt"; }, "does not exist"},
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
    EXPECT_TRUE(testing::throwsFileError(
        [&] { replaceWith(path, std::string(10'000, 'x')); }, path,
        c.reason_part));
    EXPECT_EQ(readFile(dir / "old.txt"), "old bulletin");
    auto stray = strayEntries(dir.path(), {"old.txt", "folder"});
    EXPECT_EQ(stray, std::set<std::string>{});
  }
}

// Locks that a user who may only read the folder can take (flock on the
// folder, a read lock on the lock file) hold up no run; nor may a lock
// file of another user's, or a link there, serve as the lock.
TEST(ReplaceOutputs, OnlyTheRunsUserCanHoldTheLock) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  {
    const testing::FlockedFolder flocked(dir.path());
    ReplaceOptions options;
    options.lock_wait = std::chrono::milliseconds(300);
    replaceWith(dir / "b.txt", "new", options);
  }
  EXPECT_EQ(readFile(dir / "b.txt"), "new");
  // No one else may open it.
  EXPECT_EQ(infoOf(dir / kLockFileName).permissions(), 0600u);
}

// A lock file that is no plain file (planted to make runs go on unlocked)
// fails the run, naming it and what to do; nothing is replaced.
TEST(ReplaceOutputs, APlantedLockFailsTheRun) {
  const std::function<void(const std::string&)> plants[] = {
      [](const std::string& lock) { fs::create_symlink("b.txt", lock); },
      [](const std::string& lock) { fs::create_directory(lock); },
      [](const std::string& lock) { testing::makeFifo(lock); },
      [](const std::string& lock) { const testing::BoundSocket bound(lock); },
      [](const std::string& lock) {
        writeFile(lock, "");
        testing::makeHardLink(lock, lock + "2");
      },
  };
  int number = 0;
  for (const auto& plant : plants) {
    SCOPED_TRACE("plant " + std::to_string(++number));
    const TempDir dir;
    writeFile(dir / "b.txt", "old");
    plant(dir / kLockFileName);
    EXPECT_TRUE(testing::throwsFileError(
        [&] { replaceWith(dir / "b.txt", "new"); }, dir / kLockFileName,
        "a run never goes on without its lock: remove it, and run again"));
    EXPECT_EQ(readFile(dir / "b.txt"), "old");
  }
}

// A lock file made in a folder with a default ACL inherits none of it:
// only those who may write the folder may open it.
TEST(ReplaceOutputs, TheLockFileInheritsNoAcl) {
  if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs setfacl (Debian's acl)";
  }
  const TempDir dir;
  setPermissions(dir.path(), 02775);
  ASSERT_EQ(std::system(("setfacl -d -m u:nobody:r-x " + dir.path()).c_str()),
            0);
  if (runsAsRoot()) {
    // A run as root writes only where root alone may: the folder is then
    // nobody's, whose group may write it, and nobody's run writes there.
    const std::optional<UserEntry> nobody = testing::userNamed("nobody");
    if (!nobody) GTEST_SKIP() << "needs the account nobody";
    testing::setOwner(dir.path(), nobody->user, nobody->group);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = ::setgroups(0, nullptr) == 0 &&
                           ::setresgid(nobody->group, nobody->group,
                                       nobody->group) == 0 &&
                           ::setresuid(nobody->user, nobody->user,
                                       nobody->user) == 0;
      if (!dropped) ::_exit(2);
      try {
        replaceWith(dir / "b.txt", "new");
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  } else {
    replaceWith(dir / "b.txt", "new");
  }
  const std::string lock = dir / kLockFileName;
  EXPECT_EQ(infoOf(lock).permissions(), 0660u);
  EXPECT_FALSE(testing::hasAccessAcl(lock));
}

// Where names are the same in any case (exFAT over FUSE gives each
// spelling of a folder an identity of its own), a game file is known by its
// whole path in any case; elsewhere another spelling is another file.
TEST(ReplaceOutputs, AGameFilesPathInAnotherCaseIsRefusedWhereNamesFold) {
  const TempDir dir;
  fs::create_directory(dir / "GAME3");
  fs::create_directory(dir / "game3");
  writeFile(dir / "GAME3/player.dat", "players");
  ReplaceOptions options;
  options.game.paths = {{dir / "GAME3/player.dat", "player.dat"}};
  for (const char* path : {"game3/player.dat", "game3/../game3/PLAYER.DAT"}) {
    SCOPED_TRACE(path);
    {
      const testing::FoldingFileSystems folding;
      EXPECT_TRUE(testing::throwsFileError(
          [&] { replaceWith(dir / path, "bulletin", options); }, dir / path,
          "is the game's own file player.dat in another spelling"));
    }
    EXPECT_FALSE(testing::exists(dir / "game3/player.dat"));
    if (testing::foldsCase(dir.path()) == 0) {
      replaceWith(dir / path, "bulletin", options);
      EXPECT_EQ(readFile(dir / path), "bulletin");
      fs::remove(dir / path);
    }
  }
  EXPECT_EQ(readFile(dir / "GAME3/player.dat"), "players");
}

TEST(ReplaceOutputs, RemovesLeftoversOfKilledRunsOnly) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const std::vector<std::string> kept = {
      ".b.txt.ABC123",         // another program's, such as rsync's
      ".b.txt.quorl-ABC12",    // five letters
      ".b.txt.quorl-ABC1234",  // seven
      ".b.txt.quorl-AB-123",   // not a letter
      "b.txt.quorl-ABC123",    // no leading dot
      ".c.txt.quorl-ABC123",   // another file's
      ".b.txtxquorl-ABC123",   // no dot before the marker
      ".b.txt.quorlxABC123",   // no dash after it
      ".b.txt.quorl-DIR123",   // a folder
      ".b.txt.quorl-LNK123",   // a link
  };
  for (const std::string& name : kept) writeFile(dir / name, "keep");
  fs::remove(dir / ".b.txt.quorl-DIR123");
  fs::create_directory(dir / ".b.txt.quorl-DIR123");
  fs::remove(dir / ".b.txt.quorl-LNK123");
  fs::create_symlink("b.txt", dir / ".b.txt.quorl-LNK123");
  writeFile(dir / ".b.txt.quorl-aZ09xy", "leftover");
  writeFile(dir / ".b.txt.quorl-QQQQQQ", "leftover");

  replaceWith(dir / "b.txt", "new");
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("b.txt");
  EXPECT_EQ(strayEntries(dir.path(), expected), std::set<std::string>{});
  for (const std::string& name : kept) {
    EXPECT_TRUE(testing::exists(dir / name)) << name;
  }
}

TEST(ReplaceOutputs, RefusesTheGameFilesDisksAndSockets) {
  const TempDir dir;
  writeFile(dir / "player.dat", "players");
  writeFile(dir / "quorl.cnf", "settings");
  fs::create_symlink("player.dat", dir / "link");
  const bool can_mknod = testing::makeBlockDevice(dir / "disk");
  const testing::BoundSocket sock(dir / "sock");

  ReplaceOptions options;
  for (const char* name : {"quorl.cnf", "player.dat"}) {
    const FileInfo info = infoOf(dir / name);
    options.game.files.push_back({info.device, info.inode, name});
  }
  struct Case {
    std::string path;
    const char* reason_part;
  };
  std::vector<Case> cases = {
      {dir / "player.dat", "the game's own file"},
      {dir / "quorl.cnf", "the game's own file"},
      {dir / "link", "the game's own file"},
      {dir / "sock", "is a socket"},
  };
  if (can_mknod) cases.push_back({dir / "disk", "is a block device"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(testing::throwsFileError(
        [&] {
          replaceOutputs(
              {{{dir / "m.txt", "m.txt"}, "m"}, {{c.path, c.path}, "c"}},
              options);
        },
        c.path, c.reason_part));
    EXPECT_FALSE(testing::exists(dir / "m.txt"));
  }
  EXPECT_EQ(readFile(dir / "player.dat"), "players");
  EXPECT_EQ(readFile(dir / "quorl.cnf"), "settings");
}

TEST(ReplaceOutputs, NamesUpToTheFileSystemsLimitWork) {
  const TempDir dir;
  const std::string name(testing::nameLimitOf(dir.path()), 'n');
  writeFile(dir / name, "old");
  replaceWith(dir / name, "new");
  EXPECT_EQ(readFile(dir / name), "new");
  replaceWith(dir / std::string(250, 'm'), "new");
  EXPECT_EQ(strayEntries(dir.path(), {name, std::string(250, 'm')}),
            std::set<std::string>{});
}

TEST(ReplaceOutputs, AFolderThatRefusesNewFilesIsNamed) {
  if (runsAsRoot()) GTEST_SKIP() << "root may write anywhere";
  const TempDir dir;
  fs::create_directory(dir / "ro");
  writeFile(dir / "ro/b.txt", "old");
  setPermissions(dir / "ro/b.txt", 0666);
  setPermissions(dir / "ro", 0555);
  EXPECT_TRUE(testing::throwsFileError(
      [&] { replaceWith(dir / "ro/b.txt", "new"); }, dir / "ro",
      "cannot create a new file in this folder"));
  setPermissions(dir / "ro", 0755);
}

}  // namespace
}  // namespace quorl

namespace quorl {
namespace {

// Every result the replacement depends on is checked: a failing call is
// reported, naming the file or folder, and leaves the old file and nothing
// else; a write that takes nothing fails instead of being tried for ever.
TEST(ReplaceOutputs, EveryResultIsChecked) {
  struct Case {
    const char* operation;
    int nth;
    const char* reason_part;
  };
  const Case cases[] = {
      {"write", 1, "cannot write: Input/output error"},
      {"look", 1, "Input/output error"},
      {"look", 2, "Input/output error"},
      {"look", 3, "Input/output error"},
      {"look", 4, "Input/output error"},
      {"list", 1, "cannot list the folder: Input/output error"},
      {"follow", 1, "cannot follow the link: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.nth));
    const TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real/b.txt", "old");
    fs::create_symlink("real", dir / "link");
    try {
      testing::OperationFaults faults;
      faults.fail(c.operation, c.nth);
      replaceWith(dir / "link/b.txt", "new");
      ADD_FAILURE() << "no failure reported";
    } catch (const FileError& error) {
      EXPECT_NE(error.reason().find(c.reason_part), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(readFile(dir / "real/b.txt"), "old");
    EXPECT_EQ(strayEntries(dir / "real", {"b.txt"}), std::set<std::string>{});
  }
}

// In a set-group-ID folder a new file takes the folder's group; the new
// file of a replaced one gets the old file's group back.
TEST(ReplaceOutputs, KeepsTheGroupInASetGroupIdFolder) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to give files away";
  const TempDir dir;
  fs::create_directory(dir / "shared");
  testing::setOwner(dir / "shared", 0, 4001);
  setPermissions(dir / "shared", 02755);
  writeFile(dir / "shared/b.txt", "old");
  testing::setOwner(dir / "shared/b.txt", 0, 0);
  replaceWith(dir / "shared/b.txt", "new");
  const FileInfo info = infoOf(dir / "shared/b.txt");
  EXPECT_EQ(readFile(dir / "shared/b.txt"), "new");
  EXPECT_EQ(info.user, 0u);
  EXPECT_EQ(info.group, 0u);
}

}  // namespace
}  // namespace quorl
