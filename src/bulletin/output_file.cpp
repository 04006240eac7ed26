#include "bulletin/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "data/file_error.h"
#include "data/file_system.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr char kSuffixLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;  // as mkostemp makes them

// ---- Temporary names the signal handler removes --------------------------

// Only ever changed with the cleanup signals blocked.
constexpr int kMaxTemps = 32;
const char* volatile g_temps[kMaxTemps] = {};

extern "C" void removeTempsAndDie(int signal_number) {
  for (int i = 0; i < kMaxTemps; ++i) {
    if (const char* temp = g_temps[i]) ::unlink(temp);
  }
  // The handler was reset to the default action on entry; the signal is
  // delivered again as soon as this returns.
  ::raise(signal_number);
}

sigset_t cleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kCleanupSignals) sigaddset(&set, signal_number);
  return set;
}

// Installs the handler once, for each signal not ignored at start (a run
// under nohup keeps ignoring SIGHUP, and an ignored SIGXFSZ turns a file
// size limit into a failed write).
void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = removeTempsAndDie;
  action.sa_mask = cleanupSignalSet();
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int signal_number : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 &&
        old.sa_handler != SIG_IGN) {
      ::sigaction(signal_number, &action, nullptr);
    }
  }
}

// Blocks the cleanup signals for its lifetime.
class SignalBlock {
 public:
  SignalBlock() {
    const sigset_t set = cleanupSignalSet();
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

  // Takes a cleanup signal that arrived while blocked, so that it is not
  // delivered on unblocking. Returns it, or 0 when none is pending.
  static int takePending() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) return 0;
    for (int signal_number : kCleanupSignals) {
      if (sigismember(&pending, signal_number) == 1) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal_number);
        const timespec now{0, 0};
        ::sigtimedwait(&one, nullptr, &now);
        return signal_number;
      }
    }
    return 0;
  }

 private:
  sigset_t old_;
};

// A file name that the signal handler removes until released. The object
// must not move while registered.
class TempName {
 public:
  TempName() = default;
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  ~TempName() { remove(); }

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }

  // Sets the path, which the caller is about to create, and registers it.
  // Call with the cleanup signals blocked. Returns false when the registry
  // is full.
  bool take(std::string path) {
    path_ = std::move(path);
    for (int i = 0; i < kMaxTemps; ++i) {
      if (g_temps[i] == nullptr) {
        g_temps[i] = path_.c_str();
        return true;
      }
    }
    path_.clear();
    return false;
  }

  // Forgets the name, which no longer exists (renamed away).
  void release() {
    const SignalBlock block;
    for (int i = 0; i < kMaxTemps; ++i) {
      if (g_temps[i] == path_.c_str()) g_temps[i] = nullptr;
    }
    path_.clear();
  }

  // Removes the file and forgets the name.
  void remove() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    release();
  }

 private:
  std::string path_;
};

// ---- Step 1: plan ---------------------------------------------------------

// Returns `path` with every symlink followed, the last link's target when
// it dangles.
std::string followLinks(const std::string& path, const std::string& shown) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return current;
    }
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + 256);
    const ssize_t length =
        ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) throw systemError(shown, "cannot follow the link", errno);
    const std::string link(buffer.data(), static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : joinPath(folderOf(current), link);
  }
  throw systemError(shown, "cannot follow the link", ELOOP);
}

std::size_t nameLimit(const std::string& folder) {
  const long limit = ::pathconf(openableFolder(folder).c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string folderShown(const std::string& folder) {
  return printableText(openableFolder(folder));
}

// The refusal for a target only its owner `uid` may read, when the new file
// cannot be given to that owner.
FileError ownerLockedOut(const std::string& shown, uid_t uid) {
  return FileError(shown, "belongs to user " + std::to_string(uid) +
                              ", who alone may read it, and the new file "
                              "cannot be given to that user; run as that "
                              "user or root");
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// ---- Steps 2 and 3: lock and clear ----------------------------------------

struct FolderLock {
  std::string folder;
  int fd;
  dev_t device;
  ino_t inode;
};

class FolderLocks {
 public:
  FolderLocks() = default;
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks() {
    for (const FolderLock& lock : locks_) ::close(lock.fd);  // unlocks
  }

  // Opens and locks each folder once, in (device, inode) order.
  void lockAll(const std::vector<std::string>& folders,
               const ReplaceOptions& options) {
    for (const std::string& folder : folders) {
      const int fd = ::open(openableFolder(folder).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) throw systemError(folderShown(folder), "cannot open", errno);
      struct stat info {};
      ::fstat(fd, &info);
      const bool seen = std::any_of(locks_.begin(), locks_.end(), [&](auto& l) {
        return l.device == info.st_dev && l.inode == info.st_ino;
      });
      if (seen) {
        ::close(fd);  // the same folder under another name
        continue;
      }
      locks_.push_back({folder, fd, info.st_dev, info.st_ino});
    }
    std::sort(locks_.begin(), locks_.end(), [](const auto& a, const auto& b) {
      return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
    });
    for (const FolderLock& lock : locks_) lockOne(lock, options);
  }

  // Flushes each folder's entries to disk. Throws FileError naming the
  // first folder that fails.
  void flushAll() const {
    for (const FolderLock& lock : locks_) {
      if (::fsync(lock.fd) != 0 && errno != EINVAL) {
        throw systemError(folderShown(lock.folder),
                          "cannot flush the folder to disk", errno);
      }
    }
  }

 private:
  static void lockOne(const FolderLock& lock, const ReplaceOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
      if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        // A file system without locks: go on unlocked, but say so.
        if (options.on_warning) {
          options.on_warning(folderShown(lock.folder) +
                             ": cannot lock the folder against other runs; "
                             "going on without the lock");
        }
        return;
      }
      if (!told && options.on_wait) options.on_wait(folderShown(lock.folder));
      told = true;
      if (std::chrono::steady_clock::now() - start >= options.lock_wait) {
        throw FileError(
            folderShown(lock.folder),
            "another run has kept this folder locked for " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                   options.lock_wait)
                                   .count()) +
                " seconds; gave up waiting for it");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::vector<FolderLock> locks_;
};

bool isTempNameOf(std::string_view entry, const std::string& stem) {
  if (entry.size() != stem.size() + 2 + kSuffixLength) return false;
  if (entry[0] != '.' || entry.substr(1, stem.size()) != stem ||
      entry[stem.size() + 1] != '.') {
    return false;
  }
  for (char c : entry.substr(stem.size() + 2)) {
    if (std::string_view(kSuffixLetters).find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

void removeLeftovers(const std::string& folder, const std::string& stem) {
  for (const std::string& entry : folderEntries(folder)) {
    if (!isTempNameOf(entry, stem)) continue;
    const std::string path = joinPath(folder, entry);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      ::unlink(path.c_str());
    }
  }
}

// ---- Steps 4 to 7 -----------------------------------------------------------

std::string randomSuffix() {
  unsigned char bytes[kSuffixLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    throw FileError("getrandom", "cannot make a file name");
  std::string suffix;
  for (unsigned char byte : bytes) {
    suffix += kSuffixLetters[byte % (sizeof kSuffixLetters - 1)];
  }
  return suffix;
}

void writeAll(int fd, std::string_view bytes, const std::string& shown) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError(shown, "cannot write", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// One output on its way: its plan, its new file and the kept old one.
// How the old file of a target is kept until the commit is done.
enum class Kept {
  kNothing,    // there was no old file
  kLink,       // a hard link `kept`
  kExchange,   // none yet: the commit swaps it with the new file, and
               // `temp` then names it (where hard links are not allowed)
  kExchanged,  // swapped: `temp` names the old file
  kLost,       // neither could be made: this target cannot be put back
};

struct Pending {
  const OutputTarget* output;
  OutputPlan plan;
  TempName temp;
  TempName kept;
  Kept how_kept = Kept::kNothing;
  int fd = -1;
  bool renamed = false;

  ~Pending() {
    if (fd >= 0) ::close(fd);
  }
};

// Step 4 for one replaced target: the new file with its owner and mode.
void createNewFile(Pending& out, const ReplaceOptions& options) {
  const OutputTarget& output = *out.output;
  const OutputPlan& plan = out.plan;
  std::string temp = joinPath(plan.folder, "." + plan.stem + ".XXXXXX");
  {
    const SignalBlock block;  // no signal between create and record
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    const int error = errno;
    if (out.fd < 0) {
      throw systemError(
          folderShown(plan.folder),
          "cannot create a new file in this folder for " + output.shown, error);
    }
    if (!out.temp.take(temp)) {
      ::unlink(temp.c_str());
      throw FileError(output.shown, "cannot create: too many files at once");
    }
  }

  mode_t mode = newFileMode();
  if (plan.kind == OutputKind::kReplace) {
    mode = plan.old.st_mode;
    bool user_kept = plan.old.st_uid == ::geteuid();
    bool group_kept = plan.old.st_gid == ::getegid();
    if (!user_kept || !group_kept) {
      if (::fchown(out.fd, plan.old.st_uid, plan.old.st_gid) == 0) {
        user_kept = group_kept = true;
      } else if (!group_kept && ::fchown(out.fd, static_cast<uid_t>(-1),
                                         plan.old.st_gid) == 0) {
        group_kept = true;
      }
    }
    if (!user_kept && (mode & (S_IRGRP | S_IROTH)) == 0) {
      throw ownerLockedOut(output.shown, plan.old.st_uid);
    }
    if ((!user_kept || !group_kept) && options.on_warning) {
      options.on_warning(
          output.shown + ": cannot keep the owner (user " +
          std::to_string(plan.old.st_uid) + ", group " +
          std::to_string(plan.old.st_gid) + "); the new file belongs to user " +
          std::to_string(::geteuid()) + ", group " +
          std::to_string(user_kept || group_kept ? plan.old.st_gid
                                                 : ::getegid()));
    }
  } else if (!giveToFolderOwner(out.fd, plan.folder) && options.on_warning) {
    options.on_warning(output.shown +
                       ": cannot give the new file to its folder's owner");
  }
  if (::fchmod(out.fd, mode & 0777) != 0) {
    throw systemError(output.shown, "cannot create", errno);
  }
}

// Step 5 for one target that exists: a second name for it.
void keepOldFile(Pending& out) {
  struct stat info {};
  if (::lstat(out.plan.target.c_str(), &info) != 0) return;  // none to keep
  out.how_kept = Kept::kLink;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string kept =
        joinPath(out.plan.folder, "." + out.plan.stem + "." + randomSuffix());
    const SignalBlock block;
    if (!out.kept.take(kept)) {
      throw FileError(out.output->shown,
                      "cannot create: too many files at once");
    }
    if (::link(out.plan.target.c_str(), kept.c_str()) == 0) return;
    const int error = errno;
    out.kept.release();
    if (error == EPERM || error == EACCES || error == EMLINK ||
        error == EOPNOTSUPP) {
      // Another user's file under protected_hardlinks, or a file system
      // without hard links: swap the files in the commit instead.
      out.how_kept = Kept::kExchange;
      return;
    }
    if (error != EEXIST) {
      throw systemError(out.output->shown,
                        "cannot keep the old file while replacing it", error);
    }
  }
  throw FileError(out.output->shown,
                  "cannot keep the old file while replacing it");
}

// Puts back, in reverse order, every target renamed so far.
void putBack(std::vector<Pending>& outs) {
  for (auto it = outs.rbegin(); it != outs.rend(); ++it) {
    if (!it->renamed) continue;
    // Should a rename fail, the old file stays under its kept name.
    switch (it->how_kept) {
      case Kept::kNothing:
        ::unlink(it->plan.target.c_str());
        break;
      case Kept::kLink:
        ::rename(it->kept.path().c_str(), it->plan.target.c_str());
        it->kept.release();
        break;
      case Kept::kExchanged:
        ::rename(it->temp.path().c_str(), it->plan.target.c_str());
        it->temp.release();
        break;
      case Kept::kExchange:
      case Kept::kLost:
        break;
    }
    it->renamed = false;
  }
}

}  // namespace

OutputPlan planOutput(const OutputTarget& output,
                      const ReplaceOptions& options) {
  const std::string& shown = output.shown;
  OutputPlan plan{};
  struct stat info {};
  const bool exists = ::stat(output.path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    throw systemError(shown, "cannot create", errno);
  }
  if (exists) {
    for (const std::string& game_file : options.game_files) {
      struct stat game {};
      if (::stat(game_file.c_str(), &game) == 0 && game.st_dev == info.st_dev &&
          game.st_ino == info.st_ino) {
        throw FileError(shown, "is the game's own file " +
                                   printableText(game_file) +
                                   "; refusing to write over it");
      }
    }
    if (S_ISDIR(info.st_mode))
      throw systemError(shown, "cannot create", EISDIR);
    if (S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode)) {
      throw FileError(shown,
                      std::string("is a ") +
                          (S_ISBLK(info.st_mode) ? "block device" : "socket") +
                          "; only files, FIFOs and character devices "
                          "are written");
    }
    if (!S_ISREG(info.st_mode)) {
      plan.kind = OutputKind::kInPlace;
      plan.target = output.path;
      plan.old = info;
      return plan;
    }
  }

  plan.kind = exists ? OutputKind::kReplace : OutputKind::kCreate;
  plan.target = followLinks(output.path, shown);
  plan.folder = folderOf(plan.target);
  const std::string name = nameOf(plan.target);
  if (name.empty()) throw systemError(shown, "cannot create", EISDIR);
  struct stat folder {};
  if (::stat(openableFolder(plan.folder).c_str(), &folder) != 0) {
    throw systemError(shown, "cannot create", errno);
  }
  if (!S_ISDIR(folder.st_mode))
    throw systemError(shown, "cannot create", ENOTDIR);
  const std::size_t limit = nameLimit(plan.folder);
  if (name.size() > limit) {
    throw systemError(shown, "cannot create", ENAMETOOLONG);
  }
  // The temporary name adds a dot before and ".XXXXXX" after NAME.
  plan.stem = name.substr(0, std::min(name.size(), limit - 2 - kSuffixLength));
  if (exists) plan.old = info;

  if (::faccessat(AT_FDCWD, openableFolder(plan.folder).c_str(), W_OK | X_OK,
                  AT_EACCESS) != 0) {
    throw systemError(folderShown(plan.folder),
                      "cannot create a new file in this folder for " + shown,
                      errno);
  }
  if (exists && ::geteuid() != 0 && info.st_uid != ::geteuid() &&
      (info.st_mode & (S_IRGRP | S_IROTH)) == 0) {
    throw ownerLockedOut(shown, info.st_uid);
  }
  return plan;
}

void replaceOutputs(const std::vector<OutputTarget>& outputs,
                    const std::vector<std::string_view>& contents,
                    const ReplaceOptions& options) {
  // Declared first, so that the locks go last: temporary files are removed
  // while the folders are still locked.
  FolderLocks locks;

  // Step 1.
  std::vector<Pending> outs(outputs.size());  // never resized: see TempName
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    outs[i].output = &outputs[i];
    outs[i].plan = planOutput(outputs[i], options);
    if (outs[i].plan.kind != OutputKind::kInPlace) {
      folders.push_back(outs[i].plan.folder);
    }
  }
  installCleanupHandlers();

  // Steps 2 and 3.
  locks.lockAll(folders, options);
  for (const Pending& out : outs) {
    if (out.plan.kind != OutputKind::kInPlace) {
      removeLeftovers(out.plan.folder, out.plan.stem);
    }
  }

  // Step 4: new files written and flushed first, then the files written in
  // place.
  for (std::size_t i = 0; i < outs.size(); ++i) {
    if (outs[i].plan.kind == OutputKind::kInPlace) continue;
    createNewFile(outs[i], options);
    writeAll(outs[i].fd, contents[i], outputs[i].shown);
#ifdef SYNC_FILE_RANGE_WRITE
    // Start writing out now, so that the flushes below overlap.
    ::sync_file_range(outs[i].fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  for (Pending& out : outs) {
    if (out.fd < 0) continue;
    if (::fsync(out.fd) != 0) {
      throw systemError(out.output->shown, "cannot write", errno);
    }
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) {
      throw systemError(out.output->shown, "cannot write", errno);
    }
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    if (outs[i].plan.kind != OutputKind::kInPlace) continue;
    const std::string& shown = outputs[i].shown;
    outs[i].fd =
        ::open(outs[i].plan.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (outs[i].fd < 0)
      throw systemError(shown, "cannot open for writing", errno);
    writeAll(outs[i].fd, contents[i], shown);
    if (::close(std::exchange(outs[i].fd, -1)) != 0) {
      throw systemError(shown, "cannot write", errno);
    }
  }

  // Step 5.
  for (Pending& out : outs) {
    if (out.plan.kind != OutputKind::kInPlace) keepOldFile(out);
  }

  // Step 6.
  const std::function<int(const char*, const char*)> rename_new =
      options.rename_new ? options.rename_new : ::rename;
  {
    const SignalBlock block;
    for (Pending& out : outs) {
      if (out.plan.kind == OutputKind::kInPlace) continue;
      const char* from = out.temp.path().c_str();
      const char* to = out.plan.target.c_str();
      if (out.how_kept == Kept::kExchange) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
          out.how_kept = Kept::kExchanged;
          out.renamed = true;
          continue;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
          const int error = errno;
          putBack(outs);
          throw systemError(out.output->shown, "cannot replace", error);
        }
        out.how_kept = Kept::kLost;  // no swapping here either
      }
      if (rename_new(from, to) != 0) {
        const int error = errno;
        putBack(outs);
        throw systemError(out.output->shown, "cannot replace", error);
      }
      out.renamed = true;
      out.temp.release();
    }
    if (const int signal_number = SignalBlock::takePending()) {
      putBack(outs);
      throw FileError(
          outputs.empty() ? std::string("output") : outputs[0].shown,
          std::string("interrupted by SIG") + ::sigabbrev_np(signal_number) +
              " while being replaced; the old files are kept");
    }
    // Step 7.
    for (Pending& out : outs) {
      out.kept.remove();
      if (out.how_kept == Kept::kExchanged) out.temp.remove();
    }
  }
  locks.flushAll();
}

}  // namespace quorl
