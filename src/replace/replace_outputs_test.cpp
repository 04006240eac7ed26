#include "replace/replace_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "os/file_error.h"
#include "os/system_calls.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

void replaceWith(const std::string& path, std::string_view bytes,
                 const ReplaceOptions& options = {}) {
  replaceOutputs({{{path, path}, std::string(bytes)}}, options);
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Returns the names in `dir` other than `expected`, such as leftover
// temporary files.
std::set<std::string> strayEntries(const std::string& dir,
                                   const std::set<std::string>& expected) {
  std::set<std::string> stray;
  for (const std::string& name : testing::entriesOf(dir)) {
    if (expected.count(name) == 0) stray.insert(name);
  }
  return stray;
}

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
    EXPECT_EQ(strayEntries(dir.path(), c.entries), std::set<std::string>{});
  }
}

TEST(ReplaceOutputs, WritesAFifoInPlaceOnlyWhileAProgramReadsIt) {
  const TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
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
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int held_open = ::open(fifo.c_str(), O_WRONLY);  // no end of file yet
  ::fcntl(reader, F_SETFL, 0);
  std::string received;
  std::thread read_all([&] {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(reader, buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  const std::string bytes(300'000, 'p');
  EXPECT_NO_THROW(replaceOutputs(
      {{{dir / "m.txt", "m.txt"}, "new"}, {{fifo, "pipe"}, bytes}}, {}));
  ::close(held_open);
  read_all.join();
  ::close(reader);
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

TEST(ReplaceOutputs, TwoOutputsForOnePathLeaveTheLastWhole) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  replaceOutputs({{{dir / "b.txt", "b.txt"}, "monochrome"},
                  {{dir / "b.txt", "b.txt"}, "colour"}},
                 {});
  EXPECT_EQ(readFile(dir / "b.txt"), "colour");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
}

// System calls that fail on demand: the `fail_at`-th call of one kind
// fails with `error`, or, for `raise_signal`, succeeds with SIGTERM
// arriving at it. Hard links and swaps can be denied altogether, as on a
// file system without them.
class FaultyCalls : public SystemCalls {
 public:
  enum Kind { kOpen, kWrite, kFsync, kFlock, kLink, kRename, kExchange };
  static constexpr const char* kKindNames[] = {
      "open", "write", "fsync", "lock", "link", "rename", "exchange"};

  Kind kind = kOpen;
  int fail_at = 0;  // 0: never
  int error = EIO;
  bool raise_signal = false;
  bool links = true;
  bool exchange = true;
  int seen[7] = {};

  int openAt(int dir, const char* name, int flags, mode_t mode) override {
    if (hit(kOpen)) return -1;
    return SystemCalls::openAt(dir, name, flags, mode);
  }
  ssize_t write(int fd, const void* bytes, std::size_t size) override {
    if (hit(kWrite)) return -1;
    return SystemCalls::write(fd, bytes, size);
  }
  int fsync(int fd) override {
    if (hit(kFsync)) return -1;
    return SystemCalls::fsync(fd);
  }
  int lockFile(int fd, short type) override {
    if (hit(kFlock)) return -1;
    return SystemCalls::lockFile(fd, type);
  }
  int linkAt(int dir, const char* from, const char* to) override {
    if (!links) {
      errno = EPERM;
      return -1;
    }
    if (hit(kLink)) return -1;
    return SystemCalls::linkAt(dir, from, to);
  }
  int renameAt(int dir, const char* from, const char* to) override {
    if (hit(kRename)) return -1;
    return SystemCalls::renameAt(dir, from, to);
  }
  int exchangeAt(int dir, const char* a, const char* b) override {
    if (!exchange) {
      errno = EINVAL;
      return -1;
    }
    if (hit(kExchange)) return -1;
    return SystemCalls::exchangeAt(dir, a, b);
  }

 private:
  // True when this call is to fail (errno set); a signal is raised instead
  // for `raise_signal`, and the call goes ahead.
  bool hit(Kind call) {
    if (++seen[call] != fail_at || call != kind) return false;
    if (raise_signal) {
      // Only where the commit blocks it, so that it stays pending; outside
      // the commit it would end the test's own process.
      sigset_t blocked;
      ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
      if (sigismember(&blocked, SIGTERM) == 1) ::raise(SIGTERM);
      return false;
    }
    errno = error;
    return true;
  }
};

// Four outputs in two folders, two replacing last night's files and two
// new; every system call of the commit fails in turn, at every step, with
// and without hard links and swaps. Each run must leave either the whole
// old set or the whole new set, byte for byte and nothing else, and say
// truly which.
TEST(ReplaceOutputs, EveryFailingCallLeavesAWholeSetAndSaysWhich) {
  struct Mode {
    const char* name;
    bool links;
    bool exchange;
  };
  const Mode modes[] = {{"hard links", true, true},
                        {"swaps, no hard links", false, true},
                        {"copies, neither hard links nor swaps", false, false}};
  struct Fault {
    FaultyCalls::Kind kind;
    bool raise_signal;
  };
  const Fault faults[] = {
      {FaultyCalls::kOpen, false},   {FaultyCalls::kWrite, false},
      {FaultyCalls::kFsync, false},  {FaultyCalls::kFlock, false},
      {FaultyCalls::kLink, false},   {FaultyCalls::kRename, false},
      {FaultyCalls::kRename, true},  {FaultyCalls::kExchange, false},
      {FaultyCalls::kExchange, true}};
  int failures_seen = 0;
  for (const Mode& mode : modes) {
    for (const Fault& fault : faults) {
      for (int at = 1;; ++at) {
        const std::string row = std::string(mode.name) + ", " +
                                FaultyCalls::kKindNames[fault.kind] + " call " +
                                std::to_string(at) +
                                (fault.raise_signal ? " signalled" : " fails");
        SCOPED_TRACE(row);
        const TempDir dir;
        fs::create_directory(dir / "web");
        writeFile(dir / "m.txt", "old monochrome");
        writeFile(dir / "c.ans", "old colour");
        FaultyCalls calls;
        calls.kind = fault.kind;
        calls.fail_at = at;
        calls.raise_signal = fault.raise_signal;
        calls.links = mode.links;
        calls.exchange = mode.exchange;
        ReplaceOptions options;
        options.calls = &calls;
        std::string message;
        try {
          replaceOutputs({{{dir / "m.txt", "m.txt"}, "1"},
                          {{dir / "c.ans", "c.ans"}, "2"},
                          {{dir / "web/s.json", "s.json"}, "3"},
                          {{dir / "new.html", "new.html"}, "4"}},
                         options);
        } catch (const FileError& error) {
          message = error.what();
        }
        const bool injected = calls.seen[fault.kind] >= at;
        const bool committed =
            message.empty() ||
            message.find("the new files are in place") != std::string::npos;
        if (committed) {
          EXPECT_EQ(readFile(dir / "m.txt"), "1");
          EXPECT_EQ(readFile(dir / "c.ans"), "2");
          EXPECT_EQ(readFile(dir / "web/s.json"), "3");
          EXPECT_EQ(readFile(dir / "new.html"), "4");
        } else {
          ++failures_seen;
          EXPECT_EQ(readFile(dir / "m.txt"), "old monochrome");
          EXPECT_EQ(readFile(dir / "c.ans"), "old colour");
          EXPECT_FALSE(testing::exists(dir / "web/s.json"));
          EXPECT_FALSE(testing::exists(dir / "new.html"));
          EXPECT_EQ(message.find("could not be put back"), std::string::npos)
              << message;
          if (fault.raise_signal) {
            EXPECT_NE(message.find("interrupted by SIGTERM while being "
                                   "replaced; the old files are kept"),
                      std::string::npos)
                << message;
          }
        }
        EXPECT_EQ(
            strayEntries(
                dir.path(),
                committed
                    ? std::set<std::string>{"m.txt", "c.ans", "web", "new.html"}
                    : std::set<std::string>{"m.txt", "c.ans", "web"}),
            std::set<std::string>{});
        EXPECT_EQ(strayEntries(dir / "web", {"s.json"}),
                  std::set<std::string>{});
        if (!injected) break;  // every such call has now failed once
      }
    }
  }
  EXPECT_GT(failures_seen, 30);
}

// Holds the folder lock of `dir` as another run does, until closed.
int holdFolderLock(const std::string& dir) {
  const int fd = ::open((dir + "/" + kLockFileName).c_str(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  return fd;
}

TEST(ReplaceOutputs, WaitsForAnotherRunsLockThenWrites) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const int held = holdFolderLock(dir.path());

  std::atomic<int> waits{0};
  std::string told;
  ReplaceOptions options;
  options.on_wait = [&](const std::string& lock) {
    told = lock;
    ++waits;
  };
  std::thread run([&] { replaceWith(dir / "b.txt", "new", options); });
  while (waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readFile(dir / "b.txt"), "old");  // still waiting
  ::close(held);
  run.join();
  EXPECT_EQ(waits, 1);  // said once
  EXPECT_EQ(told, dir / kLockFileName);
  EXPECT_EQ(readFile(dir / "b.txt"), "new");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
}

// Locks that a user who may only read the folder can take (flock on the
// folder, a read lock on the lock file) hold up no run; nor may a lock
// file of another user's, or a link there, serve as the lock.
TEST(ReplaceOutputs, OnlyTheRunsUserCanHoldTheLock) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  ReplaceOptions options;
  options.lock_wait = std::chrono::milliseconds(300);
  replaceWith(dir / "b.txt", "new", options);
  EXPECT_EQ(readFile(dir / "b.txt"), "new");
  ::close(folder);
  struct stat lock_file {};
  ASSERT_EQ(::stat((dir / kLockFileName).c_str(), &lock_file), 0);
  EXPECT_EQ(lock_file.st_mode & 07777, 0600u);  // no one else may open it
}

// A lock file that is no plain file (planted to make runs go on unlocked)
// fails the run, naming it and what to do; nothing is replaced.
TEST(ReplaceOutputs, APlantedLockFailsTheRun) {
  const std::function<void(const std::string&)> plants[] = {
      [](const std::string& lock) { fs::create_symlink("b.txt", lock); },
      [](const std::string& lock) { fs::create_directory(lock); },
      [](const std::string& lock) {
        ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
      },
      [](const std::string& lock) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(lock.size(), sizeof address.sun_path);
        std::copy(lock.begin(), lock.end(), address.sun_path);
        ASSERT_EQ(
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);
        ::close(fd);
      },
      [](const std::string& lock) {
        writeFile(lock, "");
        ASSERT_EQ(::link(lock.c_str(), (lock + "2").c_str()), 0);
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
  ASSERT_EQ(::chmod(dir.path().c_str(), 02775), 0);
  ASSERT_EQ(std::system(("setfacl -d -m u:nobody:r-x " + dir.path()).c_str()),
            0);
  replaceWith(dir / "b.txt", "new");
  const std::string lock = dir / kLockFileName;
  EXPECT_EQ(modeOf(lock) & 07777, 0660u);
  char value[256];
  EXPECT_LT(
      ::getxattr(lock.c_str(), "system.posix_acl_access", value, sizeof value),
      0);
  EXPECT_EQ(errno, ENODATA);
}

// Where names are the same in any case (exFAT over FUSE gives each
// spelling of a folder an identity of its own), a game file is known by its
// whole path in any case; elsewhere another spelling is another file.
TEST(ReplaceOutputs, AGameFilesPathInAnotherCaseIsRefusedWhereNamesFold) {
  class FoldingCalls : public SystemCalls {
    int foldsCase(int) override { return 1; }
  };
  const TempDir dir;
  fs::create_directory(dir / "GAME3");
  fs::create_directory(dir / "game3");
  writeFile(dir / "GAME3/player.dat", "players");
  ReplaceOptions options;
  options.game.paths = {{dir / "GAME3/player.dat", "player.dat"}};
  for (const char* path : {"game3/player.dat", "game3/../game3/PLAYER.DAT"}) {
    SCOPED_TRACE(path);
    {
      FoldingCalls folding;
      const ScopedSystemCalls use(folding);
      EXPECT_TRUE(testing::throwsFileError(
          [&] { replaceWith(dir / path, "bulletin", options); }, dir / path,
          "is the game's own file player.dat in another spelling"));
    }
    EXPECT_FALSE(testing::exists(dir / "game3/player.dat"));
    if (systemCalls().foldsCase(AT_FDCWD) == 0) {
      replaceWith(dir / path, "bulletin", options);
      EXPECT_EQ(readFile(dir / "game3/player.dat"), "bulletin");
      fs::remove(dir / "game3/player.dat");
    }
  }
  EXPECT_EQ(readFile(dir / "GAME3/player.dat"), "players");
}

TEST(ReplaceOutputs, GivesUpOnALockHeldTooLong) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const int held = holdFolderLock(dir.path());
  ReplaceOptions options;
  options.lock_wait = std::chrono::milliseconds(300);
  EXPECT_TRUE(testing::throwsFileError(
      [&] { replaceWith(dir / "b.txt", "new", options); }, dir / kLockFileName,
      "held by another process"));
  ::close(held);
  EXPECT_EQ(readFile(dir / "b.txt"), "old");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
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
  const bool can_mknod =
      ::mknod((dir / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "sock";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0);

  ReplaceOptions options;
  for (const char* name : {"quorl.cnf", "player.dat"}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
    options.game.files.push_back({info.st_dev, info.st_ino, name});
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
  ::close(sock);
  EXPECT_EQ(readFile(dir / "player.dat"), "players");
  EXPECT_EQ(readFile(dir / "quorl.cnf"), "settings");
}

TEST(ReplaceOutputs, NamesUpToTheFileSystemsLimitWork) {
  const TempDir dir;
  const long limit = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
  const std::string name(static_cast<std::size_t>(limit), 'n');
  writeFile(dir / name, "old");
  replaceWith(dir / name, "new");
  EXPECT_EQ(readFile(dir / name), "new");
  replaceWith(dir / std::string(250, 'm'), "new");
  EXPECT_EQ(strayEntries(dir.path(), {name, std::string(250, 'm')}),
            std::set<std::string>{});
}

TEST(ReplaceOutputs, AFolderThatRefusesNewFilesIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const TempDir dir;
  fs::create_directory(dir / "ro");
  writeFile(dir / "ro/b.txt", "old");
  ::chmod((dir / "ro/b.txt").c_str(), 0666);
  ::chmod((dir / "ro").c_str(), 0555);
  EXPECT_TRUE(testing::throwsFileError(
      [&] { replaceWith(dir / "ro/b.txt", "new"); }, dir / "ro",
      "cannot create a new file in this folder"));
  ::chmod((dir / "ro").c_str(), 0755);
}

}  // namespace
}  // namespace quorl

namespace quorl {
namespace {

// Calls that answer wrongly on demand: the `nth` call named `call` fails
// with `error`, or, for a write, takes nothing.
class WrongCalls : public SystemCalls {
 public:
  std::string call;
  int nth = 1;
  int error = EIO;
  bool takes_nothing = false;

  int fstat(int fd, FileInfo* info) override {
    if (hit("fstat")) return -1;
    return SystemCalls::fstat(fd, info);
  }
  int fstatAt(int dir, const char* name, FileInfo* info, int flags) override {
    if (hit("fstatat")) return -1;
    return SystemCalls::fstatAt(dir, name, info, flags);
  }
  int forEachEntry(int dir,
                   const std::function<bool(const char*)>& each) override {
    if (hit("getdents")) return -1;
    return SystemCalls::forEachEntry(dir, each);
  }
  int readLinkAt(int dir, const char* name, std::string& text) override {
    if (hit("readlinkat")) return -1;
    return SystemCalls::readLinkAt(dir, name, text);
  }
  ssize_t write(int fd, const void* bytes, std::size_t size) override {
    if (call == "write" && ++seen_ == nth) {
      if (takes_nothing) return 0;
      errno = error;
      return -1;
    }
    return SystemCalls::write(fd, bytes, size);
  }

 private:
  bool hit(const char* name) {
    if (call != name || ++seen_ != nth) return false;
    errno = error;
    return true;
  }
  int seen_ = 0;
};

// Every result the replacement depends on is checked: a failing call is
// reported, naming the file or folder, and leaves the old file and nothing
// else; a write that takes nothing fails instead of being tried for ever.
TEST(ReplaceOutputs, EveryResultIsChecked) {
  struct Case {
    const char* call;
    int nth;
    bool takes_nothing;
    const char* reason_part;
  };
  const Case cases[] = {
      {"write", 1, true, "cannot write: Input/output error"},
      {"write", 1, false, "cannot write: Input/output error"},
      {"fstat", 1, false, "Input/output error"},
      {"fstat", 2, false, "Input/output error"},
      {"fstat", 3, false, "Input/output error"},
      {"fstatat", 1, false, "Input/output error"},
      {"getdents", 1, false, "cannot list the folder: Input/output error"},
      {"readlinkat", 1, false, "cannot follow the link: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " call " + std::to_string(c.nth));
    const TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real/b.txt", "old");
    fs::create_symlink("real", dir / "link");
    WrongCalls calls;
    calls.call = c.call;
    calls.nth = c.nth;
    calls.takes_nothing = c.takes_nothing;
    try {
      const ScopedSystemCalls use(calls);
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
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const TempDir dir;
  fs::create_directory(dir / "shared");
  ASSERT_EQ(::chown((dir / "shared").c_str(), 0, 4001), 0);
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 02755), 0);
  writeFile(dir / "shared/b.txt", "old");
  ASSERT_EQ(::chown((dir / "shared/b.txt").c_str(), 0, 0), 0);
  replaceWith(dir / "shared/b.txt", "new");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "shared/b.txt").c_str(), &info), 0);
  EXPECT_EQ(readFile(dir / "shared/b.txt"), "new");
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 0u);
}

}  // namespace
}  // namespace quorl
