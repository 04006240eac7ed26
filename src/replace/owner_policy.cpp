/*
 * Decides the owner, group and permission bits of a new file that replaces an old one.
 * refuseOwnerLockOut applies its rule from the old file's details alone, while applyOwnerPolicy
 * applies it again after trying to hand the new file to the old owner. An old file counts as
 * readable by others when any group or others read bit is set. A lost owner or group is reported
 * through the warning callback.
 */
#include "replace/owner_policy.h"

#include "os/accounts.h"
#include "os/file_error.h"

namespace quorl {
namespace {

// Group-read plus others-read: with either bit set, the owner need not keep the file to read it.
constexpr std::uint32_t kGroupOrOthersRead = 044;

bool othersMayRead(const FileInfo& info) {
  return (info.permissions() & kGroupOrOthersRead) != 0;
}

FileError ownerLockedOut(const std::string& shown, std::uint32_t user) {
  return FileError(shown, "belongs to " + userName(user) +
                              ", who alone may read it, and the new file "
                              "cannot be given to that user; run as that "
                              "user or root");
}

}  // namespace

void refuseOwnerLockOut(const FileInfo& old, const std::string& shown) {
  if (!runsAsRoot() && old.user != runUser() && !othersMayRead(old)) {
    throw ownerLockedOut(shown, old.user);
  }
}

void applyOwnerPolicy(
    File& file, const FileInfo* old, const std::string& shown,
    const std::function<void(const std::string&)>& on_warning) {
  std::uint32_t wanted = newFilePermissions();
  if (old != nullptr) {
    // Only the nine rwx bits carry over: an old 04755 gives 0755.
    wanted = old->permissions() & 0777;
    // The new file as made: in a set-group-ID folder its group is the
    // folder's, not the run's.
    FileInfo made{};
    if (const Status status = file.info(made); !status.ok()) {
      throw status.error(shown, "cannot create");
    }
    bool user_kept = old->user == made.user;
    bool group_kept = old->group == made.group;
    if (!user_kept || !group_kept) {
      if (file.setOwner(old->user, old->group).ok()) {
        user_kept = group_kept = true;
      } else if (!group_kept &&
                 file.setOwner(File::kKeepUser, old->group).ok()) {
        group_kept = true;
      }
    }
    // Example: an old 0600 file of another user gives 0600 & 044 = 0, so the new file would shut
    // that user out.
    if (!user_kept && !othersMayRead(*old)) {
      throw ownerLockedOut(shown, old->user);
    }
    if ((!user_kept || !group_kept) && on_warning) {
      on_warning(shown + ": cannot keep the owner (" + userName(old->user) +
                 ", " + groupName(old->group) + "); the new file belongs to " +
                 userName(user_kept ? old->user : made.user) + ", " +
                 groupName(group_kept ? old->group : made.group));
    }
  }
  wanted &= 0777;
  if (const Status status = file.setPermissions(wanted); !status.ok()) {
    // A file system without permissions (exFAT, mounted for another user)
    // refuses the change but gives every file all of them: nothing is
    // lost.
    FileInfo made{};
    // The failed change is accepted only when the file already has every wanted bit: made 0777
    // covers wanted 0644.
    if (!file.info(made).ok() || (made.permissions() & wanted) != wanted) {
      throw status.error(shown, "cannot create");
    }
  }
}

}  // namespace quorl
