// Locks on the folders a run replaces files in, so that two runs (of one
// game, or of two games sharing a bulletin folder) never mix their files.
// A lock is flock(LOCK_EX) on the folder's own descriptor: no lock file is
// made, and a killed run's lock goes with its process.
#ifndef QUORL_OS_FOLDER_LOCKS_H_
#define QUORL_OS_FOLDER_LOCKS_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "os/system_calls.h"

namespace quorl {

struct LockedFolder {
  int fd;             // the folder, opened for reading; not owned
  std::string shown;  // how messages name it
};

class FolderLocks {
 public:
  explicit FolderLocks(SystemCalls& calls) : calls_(calls) {}
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  // Releases every lock; the descriptors stay open.
  ~FolderLocks();

  // Locks each folder once (two descriptors of one folder count once), in
  // the order of (device, inode), so that runs locking the same folders
  // never deadlock. Tells `on_wait` once, with the folder's name, when it
  // must wait for another run, and gives up after `wait`. Where the file
  // system has no locks it goes on unlocked and tells `on_warning`. Throws
  // FileError naming the folder that it gave up on.
  void lockAll(const std::vector<LockedFolder>& folders,
               std::chrono::milliseconds wait,
               const std::function<void(const std::string&)>& on_wait,
               const std::function<void(const std::string&)>& on_warning);

  // Flushes each locked folder's entries to disk. Returns the first folder
  // that fails, with errno set, or nullptr.
  const LockedFolder* flushAll() const;

 private:
  struct Held {
    LockedFolder folder;
    dev_t device;
    ino_t inode;
    bool locked;
  };
  SystemCalls& calls_;
  std::vector<Held> held_;
};

// Removes the regular files in the folder `dir` whose names are this
// program's temporary names for `stem` (leftovers of a killed run), and
// nothing else. Throws FileError naming `shown` when the folder cannot be
// listed.
void removeLeftovers(int dir, const std::string& shown,
                     const std::string& stem);

}  // namespace quorl

#endif  // QUORL_OS_FOLDER_LOCKS_H_
