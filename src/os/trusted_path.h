// Opening a path one folder at a time, following only the symbolic links
// that the run may trust: those of the run's own user and of root, as the
// kernel's protected_symlinks does in shared folders, and only links with
// one name (a hard link to root's link, made by someone else, is someone
// else's choice). A link is checked and read through one descriptor, so it
// cannot be swapped between the check and the read. The kernel's own links
// (the descriptor that /dev/stdout names) are opened as the kernel
// resolves them, never walked as text.
#ifndef QUORL_OS_TRUSTED_PATH_H_
#define QUORL_OS_TRUSTED_PATH_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_info.h"
#include "os/folder.h"
#include "os/unique_fd.h"

namespace quorl {

struct TrustedPath {
  UniqueFd folder;      // the last folder, open for reading (O_DIRECTORY)
  std::string name;     // the last name in it; "" when the path ends in "/"
  std::string target;   // the path reached, every link followed; absolute
                        // when the walk started at the current folder
  bool exists = false;  // `name` exists in `folder` (and is no link)
  FileInfo info{};      // of the existing `name`, links not followed
  // Set, with `name` "", when the path ends in a link of the kernel's
  // view of processes that only the kernel can follow (/dev/stdout): the
  // object it names; `info` is then the object's.
  KernelObject object;
};


// True when a link owned by `owner` may be followed by this run: the
// run's effective user or root owns it.
bool isTrustedOwner(std::uint32_t owner);

// Walks `path` ("" or relative: from the current folder) folder by folder
// with descriptors, following a link only when isTrustedOwner says so and
// it has one name, and returns its last folder opened and its last name.
// Every folder walked and every link followed is judged for `purpose` as
// it is passed, with the owner of its file system where its mounter chose
// the owners it reports (a user's FUSE mount): the one gate every path of a
// run goes through. Nothing in the kernel's view of processes is walked
// but, for kWrite, a link
// to one of this process's own descriptors. Throws FileError naming
// `shown` with `action` ("cannot open", "cannot create") when a folder on
// the way cannot be opened (naming the first missing folder when one is
// missing), and FileError naming the link or folder that the gate refuses.
TrustedPath walkTrusted(const std::string& path, const std::string& shown,
                        const std::string& action,
                        Purpose purpose = Purpose::kWrite);

// Returns the names in the folder that `folder` ended in for which `keep`
// is true, as folderEntries (file_system.h) does.
std::vector<std::string> folderEntries(
    const TrustedPath& folder, const std::string& shown,
    const std::function<bool(std::string_view)>& keep);

// Walks on from the folder that `from` ended in, by the names of `name`,
// as walkTrusted does; `from.target` is that folder's path.
TrustedPath walkTrustedFrom(const TrustedPath& from, const std::string& name,
                            const std::string& shown,
                            const std::string& action, Purpose purpose);

// Opens the file at `path` with `flags` (O_NOFOLLOW is added) and `mode`
// by walkTrusted. Returns -1 with errno set when the last step fails;
// throws as walkTrusted does for the folders on the way.
int openTrusted(const std::string& path, const std::string& shown, int flags,
                Purpose purpose, std::uint32_t mode = 0);



// Makes the folder `path` the current one, reached by walkTrusted, so that
// the run enters the very folder it checked. Throws FileError naming
// `shown` when it cannot.
void enterFolder(const std::string& path, const std::string& shown);

// Returns the absolute path of the current folder, printable. Throws
// std::runtime_error when the system cannot tell it.
std::string currentFolderPath();

}  // namespace quorl

#endif  // QUORL_OS_TRUSTED_PATH_H_
