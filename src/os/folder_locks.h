// Locks on the folders a run replaces files in, so that two runs (of one
// game, or of two games sharing a bulletin folder) never mix their files.
// A folder's lock is an open-file-description write lock on the lock file
// kLockFileName in it, a file of the run's user's that only those who may
// write the folder may open (ACL entries included): so only they (and
// root) can ever hold up a run there, and a killed run's lock goes with
// its process. In a sticky folder, such as /tmp, each user has lock files
// of their own (stickyLockName). The lock file stays in the folder between
// runs. A lock that cannot be taken fails the run: it never goes on
// without it.
#ifndef QUORL_OS_FOLDER_LOCKS_H_
#define QUORL_OS_FOLDER_LOCKS_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_error.h"
#include "os/file_info.h"
#include "os/folder.h"
#include "os/unique_fd.h"

namespace quorl {

inline constexpr char kLockFileName[] = ".quorl-bulletin.lock";

struct LockedFolder {
  // `folder`, open for reading, stays open while the lock is used.
  LockedFolder(const Folder& folder, std::string shown);
  int fd;             // the folder; not owned
  std::string shown;  // how messages name it
};

class FolderLocks {
 public:
  FolderLocks() = default;
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  // Releases every lock and closes the lock files; the folders stay open.
  ~FolderLocks();

  // Locks each folder once (two descriptors of one folder count once), in
  // the order of (device, inode), so that runs locking the same folders
  // never deadlock. Tells `on_wait` once, with the lock file's name, when
  // another process holds it, and gives up after `wait`. Throws FileError
  // naming the lock file that it gave up on, that is not a plain file with
  // one name, that someone who may not write the folder may open, or that
  // cannot be locked at all (a file system without such locks).
  void lockAll(const std::vector<LockedFolder>& folders,
               std::chrono::milliseconds wait,
               const std::function<void(const std::string&)>& on_wait);

  // Flushes each locked folder's entries to disk. Returns the first folder
  // that fails, with `status` set, or nullptr.
  const LockedFolder* flushAll(Status& status) const;

 private:
  struct Held {
    LockedFolder folder;
    std::uint64_t device;
    std::uint64_t inode;
    UniqueFd lock_file;
    bool locked;
  };
  std::vector<Held> held_;
};

// Checks, creating and locking nothing, the lock file that lockAll would
// use in `folder`: throws FileError where lockAll would refuse it.
void checkFolderLock(const LockedFolder& folder);

// True when `name` is, in any case, one of this program's lock file names,
// which no output may be.
bool isLockFileName(std::string_view name);

// The name of the run's user's `number`th lock file (1, 2, ...) in a sticky
// folder: ".quorl-bulletin-UID.lock", then ".quorl-bulletin-UID-2.lock".
std::string stickyLockName(std::uint32_t user, int number);

// Removes the regular files in the folder `dir` whose names are this
// program's temporary names for `stem` (leftovers of a killed run), and
// nothing else: in a sticky folder, such as /tmp, only the run's user's
// own. Throws FileError naming `shown` when the folder cannot be listed.
void removeLeftovers(const Folder& folder, const std::string& shown,
                     const std::string& stem);

}  // namespace quorl

#endif  // QUORL_OS_FOLDER_LOCKS_H_
