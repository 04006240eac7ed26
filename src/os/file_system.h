// Small helpers for paths and new files shared by the readers and writers.
#ifndef QUORL_OS_FILE_SYSTEM_H_
#define QUORL_OS_FILE_SYSTEM_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/folder.h"

namespace quorl {

// Returns the folder part of `path`: "" for a bare name (the current
// folder), "/" for a name in the root folder.
std::string folderOf(const std::string& path);

// Returns `name` inside `folder`; `name` alone when `folder` is "".
std::string joinPath(const std::string& folder, const std::string& name);

// Returns `folder` as it is opened: "." for "".
std::string openableFolder(const std::string& folder);

// Returns the names in `folder` (which messages name `shown`) for which
// `keep` is true, "." and ".." left out, sorted. The folder is read one
// entry at a time, so that only the names kept cost memory. Throws
// FileError naming the folder when reading it fails part way: a listing is
// never cut short in silence.
std::vector<std::string> folderEntries(
    const Folder& folder, const std::string& shown,
    const std::function<bool(std::string_view)>& keep);

// Returns the names in the folder open as `dir`, as folderEntries does;
// for this layer's implementations.
std::vector<std::string> folderEntriesAt(
    int dir, const std::string& shown,
    const std::function<bool(std::string_view)>& keep);

}  // namespace quorl

#endif  // QUORL_OS_FILE_SYSTEM_H_
