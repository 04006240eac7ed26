// Small helpers for paths and new files shared by the readers and writers.
#ifndef QUORL_OS_FILE_SYSTEM_H_
#define QUORL_OS_FILE_SYSTEM_H_

#include <string>
#include <vector>

namespace quorl {

// Returns the folder part of `path`: "" for a bare name (the current
// folder), "/" for a name in the root folder.
std::string folderOf(const std::string& path);

// Returns the last part of `path`, after its last slash.
std::string nameOf(const std::string& path);

// Returns `name` inside `folder`; `name` alone when `folder` is "".
std::string joinPath(const std::string& folder, const std::string& name);

// Returns `folder` as it is opened: "." for "".
std::string openableFolder(const std::string& folder);

// Returns the names in `folder` ("" for the current one), "." and ".."
// left out. Throws FileError naming the folder when it cannot be opened or
// reading it fails part way: a listing is never cut short in silence.
std::vector<std::string> folderEntries(const std::string& folder);

// Returns the names in the folder open as `dir`, as folderEntries does;
// messages name it `shown`.
std::vector<std::string> folderEntriesAt(int dir, const std::string& shown);

}  // namespace quorl

#endif  // QUORL_OS_FILE_SYSTEM_H_
