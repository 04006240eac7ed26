#include "replace/owner_policy.h"

#include <unistd.h>

#include <cerrno>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/system_calls.h"

namespace quorl {
namespace {

std::uint32_t newFileMode() {
  const auto mask = static_cast<mode_t>(::umask(0));
  ::umask(mask);
  return 0666u & ~static_cast<std::uint32_t>(mask);
}

bool othersMayRead(std::uint32_t mode) {
  return (mode & (S_IRGRP | S_IROTH)) != 0;
}

FileError ownerLockedOut(const std::string& shown, uid_t uid) {
  return FileError(shown, "belongs to " + userName(uid) +
                              ", who alone may read it, and the new file "
                              "cannot be given to that user; run as that "
                              "user or root");
}

}  // namespace

void refuseOwnerLockOut(const FileInfo& old, const std::string& shown) {
  if (::geteuid() != 0 && old.user != ::geteuid() && !othersMayRead(old.mode)) {
    throw ownerLockedOut(shown, old.user);
  }
}

void applyOwnerPolicy(
    int fd, const FileInfo* old, const std::string& shown,
    const std::function<void(const std::string&)>& on_warning) {
  SystemCalls& calls = systemCalls();
  std::uint32_t mode = newFileMode();
  if (old != nullptr) {
    mode = old->mode;
    // The new file as made: in a set-group-ID folder its group is the
    // folder's, not the run's.
    FileInfo made{};
    if (calls.fstat(fd, &made) != 0) {
      throw systemError(shown, "cannot create", errno);
    }
    bool user_kept = old->user == made.user;
    bool group_kept = old->group == made.group;
    if (!user_kept || !group_kept) {
      if (calls.fchown(fd, old->user, old->group) == 0) {
        user_kept = group_kept = true;
      } else if (!group_kept &&
                 calls.fchown(fd, static_cast<uid_t>(-1), old->group) == 0) {
        group_kept = true;
      }
    }
    if (!user_kept && !othersMayRead(mode)) {
      throw ownerLockedOut(shown, old->user);
    }
    if ((!user_kept || !group_kept) && on_warning) {
      on_warning(shown + ": cannot keep the owner (" + userName(old->user) +
                 ", " + groupName(old->group) + "); the new file belongs to " +
                 userName(user_kept ? old->user : made.user) + ", " +
                 groupName(group_kept ? old->group : made.group));
    }
  }
  if (calls.fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0) {
    const int error = errno;
    // A file system without permissions (exFAT, mounted for another user)
    // refuses the change but gives every file all of them: nothing is
    // lost.
    FileInfo made{};
    const std::uint32_t wanted = mode & 0777;
    if (calls.fstat(fd, &made) != 0 || (made.mode & wanted) != wanted) {
      throw systemError(shown, "cannot create", error);
    }
  }
}

}  // namespace quorl
