#include "replace/owner_policy.h"

#include <unistd.h>

#include <cerrno>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/system_calls.h"

namespace quorl {
namespace {

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool othersMayRead(mode_t mode) { return (mode & (S_IRGRP | S_IROTH)) != 0; }

FileError ownerLockedOut(const std::string& shown, uid_t uid) {
  return FileError(shown, "belongs to " + userName(uid) +
                              ", who alone may read it, and the new file "
                              "cannot be given to that user; run as that "
                              "user or root");
}

}  // namespace

void refuseOwnerLockOut(const struct stat& old, const std::string& shown) {
  if (::geteuid() != 0 && old.st_uid != ::geteuid() &&
      !othersMayRead(old.st_mode)) {
    throw ownerLockedOut(shown, old.st_uid);
  }
}

void applyOwnerPolicy(
    int fd, const struct stat* old, const std::string& shown,
    const std::function<void(const std::string&)>& on_warning) {
  SystemCalls& calls = systemCalls();
  mode_t mode = newFileMode();
  if (old != nullptr) {
    mode = old->st_mode;
    // The new file as made: in a set-group-ID folder its group is the
    // folder's, not the run's.
    struct stat made {};
    if (calls.fstat(fd, &made) != 0) {
      throw systemError(shown, "cannot create", errno);
    }
    bool user_kept = old->st_uid == made.st_uid;
    bool group_kept = old->st_gid == made.st_gid;
    if (!user_kept || !group_kept) {
      if (calls.fchown(fd, old->st_uid, old->st_gid) == 0) {
        user_kept = group_kept = true;
      } else if (!group_kept &&
                 calls.fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0) {
        group_kept = true;
      }
    }
    if (!user_kept && !othersMayRead(mode)) {
      throw ownerLockedOut(shown, old->st_uid);
    }
    if ((!user_kept || !group_kept) && on_warning) {
      on_warning(shown + ": cannot keep the owner (" + userName(old->st_uid) +
                 ", " + groupName(old->st_gid) + "); the new file belongs to " +
                 userName(user_kept ? old->st_uid : made.st_uid) + ", " +
                 groupName(group_kept ? old->st_gid : made.st_gid));
    }
  }
  if (calls.fchmod(fd, mode & 0777) != 0) {
    const int error = errno;
    // A file system without permissions (exFAT, mounted for another user)
    // refuses the change but gives every file all of them: nothing is
    // lost.
    struct stat made {};
    const mode_t wanted = mode & 0777;
    if (calls.fstat(fd, &made) != 0 || (made.st_mode & wanted) != wanted) {
      throw systemError(shown, "cannot create", error);
    }
  }
}

}  // namespace quorl
