// Who may write what, as the system answers it: permission bits and ACL
// entries alike (with an ACL, a file's group bits are only its mask). The
// one place where this program's rules about writers are decided: where a
// run that stays root may work, which configuration it may trust, and who
// may hold a folder's lock. Windows keeps no such entries that these rules
// read, and a run there never acts as root.
#ifndef QUORL_OS_WRITE_POLICY_H_
#define QUORL_OS_WRITE_POLICY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/file_info.h"
#include "os/folder.h"

namespace quorl {

// Who besides a file's owner may do something to it.
struct Access {
  std::vector<std::uint32_t> users;   // named users
  std::vector<std::uint32_t> groups;  // the file's group, named groups
  bool everyone = false;
};

// Returns who besides its owner may do any of `wanted` (AclEntry::kRead,
// kWrite, ...) to the file open as `fd` of `info`: from its access ACL, or
// with `folder_default` from a folder's default ACL (what new files in it
// get; nobody when it has none). Throws FileError naming `shown` when the
// ACL cannot be read.
Access accessOf(int fd, const FileInfo& info, std::uint32_t wanted,
                const std::string& shown, bool folder_default = false);

// Returns who besides root may write the file or folder open as `fd` of
// `info` ("" for no one): its owner when that is not root, every user, or
// a user or group other than root's that its permission bits or ACL let
// write; for a folder, also one that its default ACL would let write the
// files made in it. With `sticky_allowed`, a sticky folder of root's (as
// /tmp, where only an entry's owner may replace it) counts as root's.
std::string othersWhoMayWrite(int fd, const FileInfo& info, bool sticky_allowed,
                              const std::string& shown);

// The owner that the file open as `fd` of `info` has in truth: on a file
// system whose mounter chose the owners it reports (a FUSE mount made by a
// user, vfat or exFAT mounted with uid=, a CIFS share), the mounter, who
// may change everything on it; else its own. Where the system cannot tell
// who mounted it, the file system counts as the game user's: the run's
// own user's, or for a run as root a FileError naming `shown`.
std::uint32_t trueOwner(int fd, const FileInfo& info, const std::string& shown);

// The failure of a run as root at the file or folder `shown`, whose owner
// is `owner`, that `who` besides root may write.
FileError notRootsAlone(const std::string& shown, const std::string& who,
                        std::uint32_t owner);

// Throws FileError unless the folder open as `folder` belongs to root and
// no one else may write it, and every folder above it, up to "/", belongs
// to root and is either writable by root alone or sticky: a run that stays
// root works only there, as logrotate insists of its folders, since anyone
// who could write such a folder could swap a file there between two runs.
// The message names the first folder that fails, who else can write it,
// and suggests --user. `shown` names `folder` when its path cannot be told.
// With `sticky_allowed`, `folder` itself may be a sticky folder of root's.
void requireRootTerritory(int folder, const std::string& shown,
                          bool sticky_allowed = false);
void requireRootTerritory(const Folder& folder, const std::string& shown);

// Throws FileError naming `shown` when anyone but root may change the file
// open as `fd` of `info`: a file whose contents a run as root believes
// (the game's configuration, DOSBox's), since root writes where it says.
void requireRootsFile(int fd, const FileInfo& info, const std::string& shown);

// Returns who, besides those who may write the folder open as `folder_fd`
// of `folder`, may open the lock file open as `lock_fd` of `lock` to hold
// it ("" for no one): a user, group or everyone that its owner, bits or
// ACL let read or write it, and that may not write the folder.
std::string whoMayHoldWithoutWriting(int lock_fd, const FileInfo& lock,
                                     int folder_fd, const FileInfo& folder,
                                     const std::string& shown);

// True when the group of `folder` may write the folder open as `fd`.
bool groupMayWrite(int fd, const FileInfo& folder, const std::string& shown);

}  // namespace quorl

#endif  // QUORL_OS_WRITE_POLICY_H_
