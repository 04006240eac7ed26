#include "os/folder_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"
#include "os/temp_name.h"
#include "os/write_policy.h"
#include "text/ascii_case.h"

namespace quorl {
namespace {

std::string lockFileShown(const LockedFolder& folder, const std::string& name) {
  return joinPath(folder.shown == "." ? "" : folder.shown, name);
}

[[noreturn]] void cannotLock(const std::string& shown,
                             const std::string& reason) {
  throw FileError(shown, reason +
                             "; a run never goes on without its lock: remove "
                             "it, and run again");
}

// What checkLockFile found.
enum class LockCheck {
  kUse,      // the lock file may be used as it is
  kSkip,     // another user's, which the caller may pass over
  kReplace,  // the run's own, but others may open it: to be replaced
};

// The permission bits the run's lock file in `folder` should have: for the
// run's user alone or, in a folder its group may write, for that group
// too, when the file carries the folder's group.
std::uint32_t wantedLockBits(const LockedFolder& folder,
                             const FileInfo& folder_info,
                             const FileInfo& lock) {
  const bool shared = groupMayWrite(folder.fd, folder_info, folder.shown);
  return shared && lock.group == folder_info.group ? 0660 : 0600;
}

// Checks the lock file open as `fd` of `info`: a plain file with one name,
// which only those who may write the folder may open. The run's own that
// is not so is to be replaced when `repair` is set: a new file renamed
// over it, so that a descriptor someone opened before keeps the old file
// and locks nothing. (A lock file made in a folder with a default ACL
// inherits that ACL's entries too.)
LockCheck checkLockFile(int fd, FileInfo& info, const LockedFolder& folder,
                        const FileInfo& folder_info, const std::string& shown,
                        bool repair, bool skip_others, SystemCalls& calls) {
  if (calls.fstat(fd, &info) != 0) {
    throw systemError(shown, "cannot open the lock file", errno);
  }
  if (skip_others && info.user != ::geteuid()) return LockCheck::kSkip;
  if (!S_ISREG(info.mode) || info.links != 1) {
    cannotLock(shown,
               "is not a plain file with one name, so it cannot be "
               "the folder's lock file");
  }
  if (info.user == ::geteuid() && !repair) return LockCheck::kUse;
  if (info.user == ::geteuid()) {
    const bool shared = groupMayWrite(folder.fd, folder_info, folder.shown);
    std::vector<AclEntry> entries;
    if (calls.readAcl(fd, false, entries) != 0) {
      throw systemError(shown, "cannot read the lock file's ACL", errno);
    }
    const std::uint32_t wanted = wantedLockBits(folder, folder_info, info);
    if (!entries.empty() || (info.mode & 07777) != wanted ||
        (shared && info.group != folder_info.group)) {
      return LockCheck::kReplace;
    }
  }
  const std::string who =
      whoMayHoldWithoutWriting(fd, info, folder.fd, folder_info, shown);
  if (!who.empty()) {
    throw FileError(shown, who +
                               " may open it to hold the lock without "
                               "being allowed to write the folder; remove "
                               "it, or run as its owner " +
                               userName(info.user));
  }
  return LockCheck::kUse;
}

// Replaces the run's own lock file `name`, open as `old`, with a new one
// that only those who may write the folder may open, made under a
// temporary name that no one else can open meanwhile (0600, with no ACL
// entry that the folder's default ACL would give it) and renamed over it.
// Returns the new one open, or `old` itself where the file system keeps no
// permission bits of its own (exFAT mounted for a user, Windows): there is
// nothing to put right.
UniqueFd replaceLockFile(UniqueFd old, const LockedFolder& folder,
                         const FileInfo& folder_info, const std::string& name,
                         const std::string& shown, SystemCalls& calls) {
#ifdef _WIN32
  // Windows keeps no permission bits: a file's rights come from its
  // folder, and there is nothing to put right.
  (void)folder, (void)folder_info, (void)name, (void)shown, (void)calls;
  return old;
#else
  const std::string temp = newTempName(name);
  if (temp.empty()) {
    throw FileError(shown, "cannot replace the lock file: no random bytes");
  }
  UniqueFd fd(calls.openAt(folder.fd, temp.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK |
                               O_NOCTTY | O_CLOEXEC,
                           0600));
  if (!fd.valid()) {
    throw systemError(shown, "cannot replace the lock file", errno);
  }
  const auto failed = [&](const char* action) {
    const int error = errno;
    calls.unlinkAt(folder.fd, temp.c_str());
    return systemError(shown, action, error);
  };
  std::vector<AclEntry> entries;
  if (calls.readAcl(fd.get(), false, entries) != 0 ||
      (!entries.empty() && calls.removeAcl(fd.get()) != 0)) {
    throw failed("cannot remove the lock file's ACL");
  }
  FileInfo info{};
  if (calls.fstat(fd.get(), &info) != 0) throw failed("cannot replace the lock file");
  if (groupMayWrite(folder.fd, folder_info, folder.shown) &&
      info.group != folder_info.group &&
      calls.fchown(fd.get(), static_cast<uid_t>(-1), folder_info.group) == 0) {
    info.group = folder_info.group;
  }
  const std::uint32_t wanted = wantedLockBits(folder, folder_info, info);
  if (calls.fchmod(fd.get(), static_cast<mode_t>(wanted)) != 0 ||
      calls.fstat(fd.get(), &info) != 0) {
    throw failed("cannot replace the lock file");
  }
  if ((info.mode & 07777) != wanted) {
    calls.unlinkAt(folder.fd, temp.c_str());
    return old;
  }
  if (calls.renameAt(folder.fd, temp.c_str(), name.c_str()) != 0) {
    throw failed("cannot replace the lock file");
  }
  return fd;
#endif
}

// Opens the lock file `name` in `folder`, made by the run's user when
// there is none and `create` is set. Returns an invalid descriptor when it
// is missing and not to be made, or when it is another user's and
// `skip_others` is set; throws FileError when it cannot be used.
UniqueFd openLockFile(const LockedFolder& folder, const FileInfo& folder_info,
                      const std::string& name, bool create, bool skip_others,
                      SystemCalls& calls) {
  const std::string shown = lockFileShown(folder, name);
  if (skip_others) {
    FileInfo info{};
    if (calls.fstatAt(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) ==
            0 &&
        info.user != ::geteuid()) {
      return UniqueFd();
    }
  }
  const bool shared = groupMayWrite(folder.fd, folder_info, folder.shown);
  const mode_t mode = shared ? 0660 : 0600;
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                    (create ? O_CREAT : 0);
  UniqueFd fd(calls.openAt(folder.fd, name.c_str(), flags, mode));
  if (!fd.valid()) {
    const int error = errno;
    if (error == ENOENT && !create) return fd;
    FileInfo info{};
    const bool found =
        calls.fstatAt(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && skip_others && info.user != ::geteuid()) return UniqueFd();
    if (found && !S_ISREG(info.mode)) {
      cannotLock(shown,
                 "is not a plain file, so it cannot be the folder's "
                 "lock file");
    }
    if (found && info.user != ::geteuid()) {
      cannotLock(shown, "belongs to " + userName(info.user) +
                            ", and this run's user " + userName(::geteuid()) +
                            " may not open it to lock the folder");
    }
    throw FileError(shown,
                    std::string("cannot open the lock file: ") +
                        std::strerror(error) +
                        "; a run never goes on without its lock",
                    kindOfSystemError(error));
  }
  FileInfo info{};
  switch (checkLockFile(fd.get(), info, folder, folder_info, shown, create,
                        skip_others, calls)) {
    case LockCheck::kSkip:
      return UniqueFd();
    case LockCheck::kUse:
      return fd;
    case LockCheck::kReplace:
      break;
  }
  return replaceLockFile(std::move(fd), folder, folder_info, name, shown,
                         calls);
}

// How many names of its own a run tries in a sticky folder before it gives
// up: others may have left files under the first ones.
constexpr int kStickyLockNames = 16;

// Opens the lock file of `folder`, as openLockFile does. In a sticky
// folder, such as /tmp, where anyone may leave a file of any name that no
// one else may then remove, the run's user has lock files of their own:
// runs of other users cannot replace this user's files there anyway. The
// first name under which no other user left a file is taken. Sets `shown`
// to the lock file's name for messages, and `name` to its name in the
// folder.
UniqueFd openFolderLock(const LockedFolder& folder, bool create,
                        std::string& shown, std::string& name,
                        SystemCalls& calls) {
  const Admission admitted("lock");
  FileInfo folder_info{};
  if (calls.fstat(folder.fd, &folder_info) != 0) {
    throw systemError(folder.shown, "cannot open", errno);
  }
  if ((folder_info.mode & S_ISVTX) == 0) {
    shown = lockFileShown(folder, kLockFileName);
    name = kLockFileName;
    return openLockFile(folder, folder_info, kLockFileName, create, false,
                        calls);
  }
  for (int number = 1; number <= kStickyLockNames; ++number) {
    name = stickyLockName(::geteuid(), number);
    shown = lockFileShown(folder, name);
    UniqueFd fd = openLockFile(folder, folder_info, name, create, true, calls);
    if (fd.valid()) return fd;
    FileInfo info{};
    // Missing, with nothing to be made: a run would make it.
    if (calls.fstatAt(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) !=
        0) {
      return fd;
    }
  }
  cannotLock(lockFileShown(folder, stickyLockName(::geteuid(), 1)),
             "and " + std::to_string(kStickyLockNames - 1) +
                 " names after it are taken by other users' files in this "
                 "sticky folder");
}

}  // namespace

FolderLocks::~FolderLocks() {
  SystemCalls& calls = systemCalls();
  for (Held& held : held_) {
    if (held.locked) calls.lockFile(held.lock_file.get(), F_UNLCK);
  }
}

void FolderLocks::lockAll(
    const std::vector<LockedFolder>& folders, std::chrono::milliseconds wait,
    const std::function<void(const std::string&)>& on_wait) {
  for (const LockedFolder& folder : folders) {
    FileInfo info{};
    if (systemCalls().fstat(folder.fd, &info) != 0) {
      throw systemError(folder.shown, "cannot open", errno);
    }
    const bool seen = std::any_of(held_.begin(), held_.end(), [&](auto& h) {
      return h.device == info.device && h.inode == info.inode;
    });
    if (!seen) held_.push_back({folder, info.device, info.inode, {}, false});
  }
  std::sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
    return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
  });
  for (Held& held : held_) {
    std::string shown;
    std::string name;
    SystemCalls& calls = systemCalls();
    held.lock_file = openFolderLock(held.folder, true, shown, name, calls);
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
      if (calls.lockFile(held.lock_file.get(), F_WRLCK) == 0) {
        // A run that replaced the lock file meanwhile (it needed
        // repair) holds the new one: this one locks nothing any more.
        FileInfo locked{};
        FileInfo named{};
        if (calls.fstat(held.lock_file.get(), &locked) == 0 &&
            calls.fstatAt(held.folder.fd, name.c_str(), &named,
                          AT_SYMLINK_NOFOLLOW) == 0 &&
            !locked.sameFile(named)) {
          calls.lockFile(held.lock_file.get(), F_UNLCK);
          held.lock_file =
              openFolderLock(held.folder, true, shown, name, calls);
          continue;
        }
        held.locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EACCES) {
        throw FileError(shown,
                        std::string("cannot lock the folder against other "
                                    "runs: ") +
                            std::strerror(errno) +
                            "; a run never goes on without its lock",
                        kindOfSystemError(errno));
      }
      if (!told && on_wait) on_wait(shown);
      told = true;
      if (std::chrono::steady_clock::now() - start >= wait) {
        throw FileError(
            shown,
            "held by another process for " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::seconds>(wait)
                        .count()) +
                " seconds; gave up waiting for it");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

void checkFolderLock(const LockedFolder& folder) {
  std::string shown;
  std::string name;
  openFolderLock(folder, false, shown, name, systemCalls());
}

bool isLockFileName(std::string_view name) {
  if (equalIgnoringCase(name, kLockFileName)) return true;
  constexpr std::string_view kPrefix = ".quorl-bulletin-";
  constexpr std::string_view kSuffix = ".lock";
  return name.size() > kPrefix.size() + kSuffix.size() &&
         equalIgnoringCase(name.substr(0, kPrefix.size()), kPrefix) &&
         equalIgnoringCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

std::string stickyLockName(std::uint32_t user, int number) {
  std::string name = ".quorl-bulletin-";
  name += std::to_string(user);
  if (number > 1) {
    name += '-';
    name += std::to_string(number);
  }
  name += ".lock";
  return name;
}

const LockedFolder* FolderLocks::flushAll(Status& status) const {
  for (const Held& held : held_) {
    // EINVAL: a folder that cannot be flushed on its own, such as on some
    // network file systems, which flush it themselves; EBADF: a folder the
    // run may search but not read, which it cannot open to flush.
    if (systemCalls().fsync(held.folder.fd) != 0 && errno != EINVAL &&
        errno != EBADF) {
      status = Status::fromSystem(errno);
      return &held.folder;
    }
  }
  return nullptr;
}

LockedFolder::LockedFolder(const Folder& folder, std::string shown_as)
    : fd(SeamAccess::of(folder)), shown(std::move(shown_as)) {}

void removeLeftovers(const Folder& open, const std::string& shown,
                     const std::string& stem) {
  const int dir = SeamAccess::of(open);
  SystemCalls& calls = systemCalls();
  FileInfo folder{};
  if (calls.fstat(dir, &folder) != 0) {
    throw systemError(shown, "cannot list the folder", errno);
  }
  const bool sticky = (folder.mode & S_ISVTX) != 0;
  for (const std::string& entry : folderEntriesAt(
           dir, shown,
           [&](std::string_view name) { return isTempNameOf(name, stem); })) {
    FileInfo info{};
    if (calls.fstatAt(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.mode) && (!sticky || info.user == ::geteuid())) {
      calls.unlinkAt(dir, entry.c_str());
    }
  }
}

}  // namespace quorl
