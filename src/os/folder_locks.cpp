#include "os/folder_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/temp_name.h"

namespace quorl {
namespace {

std::string lockFileShown(const LockedFolder& folder) {
  return joinPath(folder.shown == "." ? "" : folder.shown, kLockFileName);
}

// True when those who may open a lock file of `info` for writing, and so
// hold it, may all write the folder of `folder` anyway: its owner is the
// run's user, root or the folder's owner (who owns every file on a file
// system without owners, such as exFAT), or it is shared with a group
// that may write the folder; and it is open to others only where they may
// write the folder too.
bool onlyFolderWritersCanHold(const FileInfo& info, const FileInfo& folder) {
  const bool group_writes_folder = (folder.mode & S_IWGRP) != 0;
  const bool owner_writes = info.user == ::geteuid() || info.user == 0 ||
                            info.user == folder.user ||
                            (group_writes_folder && info.group == folder.group);
  const bool group_ok = (info.mode & S_IWGRP) == 0 ||
                        (group_writes_folder && info.group == folder.group);
  const bool others_ok =
      (info.mode & S_IWOTH) == 0 || (folder.mode & S_IWOTH) != 0;
  return owner_writes && group_ok && others_ok;
}

// Opens the folder's lock file, made by the run's user when there is none:
// for that user alone, or, in a folder its group may write, for that group
// too, so that the group's runs can share it. No one else may open it, to
// lock it or to read-lock it. Returns an invalid descriptor, with errno
// set, where the file system cannot make it.
UniqueFd openLockFile(const LockedFolder& folder, SystemCalls& calls) {
  const std::string shown = lockFileShown(folder);
  FileInfo folder_info{};
  if (calls.fstat(folder.fd, &folder_info) != 0) {
    throw systemError(folder.shown, "cannot open", errno);
  }
  const bool shared = (folder_info.mode & S_IWGRP) != 0;
  const mode_t mode = shared ? 0660 : 0600;
  UniqueFd fd(calls.openAt(
      folder.fd, kLockFileName,
      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd.valid()) {
    if (errno == EACCES || errno == EPERM || errno == ELOOP) {
      const int error = errno;
      FileInfo info{};
      if (calls.fstatAt(folder.fd, kLockFileName, &info, AT_SYMLINK_NOFOLLOW) ==
              0 &&
          info.user != ::geteuid()) {
        throw FileError(shown, "belongs to " + userName(info.user) +
                                   ", and this run's user " +
                                   userName(::geteuid()) +
                                   " may not open it to lock the folder; "
                                   "remove it, or run as its owner");
      }
      throw systemError(shown, "cannot open the lock file", error);
    }
    return fd;
  }
  FileInfo info{};
  if (calls.fstat(fd.get(), &info) != 0) {
    throw systemError(shown, "cannot open the lock file", errno);
  }
  if (!S_ISREG(info.mode) || info.links != 1) {
    throw FileError(shown,
                    "is not a plain file with one name; refusing to use it "
                    "as the folder's lock file");
  }
  if (info.user == ::geteuid()) {
    // The run's own: put right what is not, where the file system keeps
    // owners and permissions at all.
    if (shared && info.group != folder_info.group &&
        calls.fchown(fd.get(), static_cast<uid_t>(-1), folder_info.group) ==
            0) {
      info.group = folder_info.group;
    }
    const std::uint32_t wanted =
        shared && info.group == folder_info.group ? 0660 : 0600;
    if ((info.mode & 07777) != wanted &&
        calls.fchmod(fd.get(), static_cast<mode_t>(wanted)) == 0) {
      info.mode = (info.mode & ~std::uint32_t{07777}) | wanted;
    }
  }
  if (!onlyFolderWritersCanHold(info, folder_info)) {
    throw FileError(shown, "belongs to " + userName(info.user) + ", " +
                               groupName(info.group) +
                               ", who may hold it without being able to "
                               "write the folder; remove it, or run as its "
                               "owner");
  }
  return fd;
}

}  // namespace

FolderLocks::~FolderLocks() {
  for (Held& held : held_) {
    if (held.locked) calls_.lockFile(held.lock_file.get(), F_UNLCK);
  }
}

void FolderLocks::lockAll(
    const std::vector<LockedFolder>& folders, std::chrono::milliseconds wait,
    const std::function<void(const std::string&)>& on_wait,
    const std::function<void(const std::string&)>& on_warning) {
  for (const LockedFolder& folder : folders) {
    FileInfo info{};
    if (calls_.fstat(folder.fd, &info) != 0) {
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
    const std::string shown = lockFileShown(held.folder);
    held.lock_file = openLockFile(held.folder, calls_);
    if (!held.lock_file.valid()) {
      if (on_warning) {
        on_warning(held.folder.shown +
                   ": cannot make a lock file against other runs; going on "
                   "without the lock");
      }
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
      if (calls_.lockFile(held.lock_file.get(), F_WRLCK) == 0) {
        held.locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EACCES) {
        if (on_warning) {
          on_warning(held.folder.shown +
                     ": cannot lock the folder against other runs; going on "
                     "without the lock");
        }
        break;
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

const LockedFolder* FolderLocks::flushAll() const {
  for (const Held& held : held_) {
    // EINVAL: a folder that cannot be flushed on its own, such as on some
    // network file systems, which flush it themselves.
    if (calls_.fsync(held.folder.fd) != 0 && errno != EINVAL) {
      return &held.folder;
    }
  }
  return nullptr;
}

void removeLeftovers(int dir, const std::string& shown,
                     const std::string& stem) {
  SystemCalls& calls = systemCalls();
  FileInfo folder{};
  if (calls.fstat(dir, &folder) != 0) {
    throw systemError(shown, "cannot list the folder", errno);
  }
  const bool sticky = (folder.mode & S_ISVTX) != 0;
  for (const std::string& entry : folderEntriesAt(dir, shown)) {
    if (!isTempNameOf(entry, stem)) continue;
    FileInfo info{};
    if (calls.fstatAt(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.mode) && (!sticky || info.user == ::geteuid())) {
      calls.unlinkAt(dir, entry.c_str());
    }
  }
}

}  // namespace quorl
