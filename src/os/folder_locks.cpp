#include "os/folder_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "os/file_error.h"
#include "os/file_system.h"
#include "os/temp_name.h"

namespace quorl {

FolderLocks::~FolderLocks() {
  for (const Held& held : held_) {
    if (held.locked) ::flock(held.folder.fd, LOCK_UN);
  }
}

void FolderLocks::lockAll(
    const std::vector<LockedFolder>& folders, std::chrono::milliseconds wait,
    const std::function<void(const std::string&)>& on_wait,
    const std::function<void(const std::string&)>& on_warning) {
  for (const LockedFolder& folder : folders) {
    struct stat info {};
    if (::fstat(folder.fd, &info) != 0) {
      throw systemError(folder.shown, "cannot open", errno);
    }
    const bool seen = std::any_of(held_.begin(), held_.end(), [&](auto& h) {
      return h.device == info.st_dev && h.inode == info.st_ino;
    });
    if (!seen) held_.push_back({folder, info.st_dev, info.st_ino, false});
  }
  std::sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
    return std::pair(a.device, a.inode) < std::pair(b.device, b.inode);
  });
  for (Held& held : held_) {
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
      if (calls_.flock(held.folder.fd, LOCK_EX | LOCK_NB) == 0) {
        held.locked = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        if (on_warning) {
          on_warning(held.folder.shown +
                     ": cannot lock the folder against other runs; going on "
                     "without the lock");
        }
        break;
      }
      if (!told && on_wait) on_wait(held.folder.shown);
      told = true;
      if (std::chrono::steady_clock::now() - start >= wait) {
        throw FileError(
            held.folder.shown,
            "another run has kept this folder locked for " +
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
  for (const std::string& entry : folderEntriesAt(dir, ".", shown)) {
    if (!isTempNameOf(entry, stem)) continue;
    struct stat info {};
    if (::fstatat(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      ::unlinkat(dir, entry.c_str(), 0);
    }
  }
}

}  // namespace quorl
