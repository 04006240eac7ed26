// Who owns a new file that replaces an old one, and with what permissions.
// The new file keeps the old one's permission bits (never the set-user and
// set-group bits) and, where it may, its owner and group. A file made
// where none was belongs to the run's user, with 0666 less the umask.
#ifndef QUORL_REPLACE_OWNER_POLICY_H_
#define QUORL_REPLACE_OWNER_POLICY_H_

#include <functional>
#include <string>

#include "os/file_info.h"
#include "os/folder.h"

namespace quorl {

// Throws FileError naming `shown` when replacing the file `old` would lock
// its owner out: the run cannot give the new file to that owner, and only
// that owner may read it.
void refuseOwnerLockOut(const FileInfo& old, const std::string& shown);

// Gives the new file `file` the owner, group and permission bits of `old`,
// or, when `old` is null, those of a new file (newFilePermissions). Tells
// `on_warning` when the owner or group cannot be kept. Throws FileError naming
// `shown` as refuseOwnerLockOut does, or when the permissions cannot be set.
void applyOwnerPolicy(
    File& file, const FileInfo* old, const std::string& shown,
    const std::function<void(const std::string&)>& on_warning);

}  // namespace quorl

#endif  // QUORL_REPLACE_OWNER_POLICY_H_
