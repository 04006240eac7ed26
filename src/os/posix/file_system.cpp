/*
 * Works out and joins paths as text, and lists a folder's entries through an open descriptor.
 * folderOf and joinPath follow isPathSeparator and pathRootLength. The listing keeps only the
 * names that the caller's predicate accepts and returns them sorted. It throws an error naming
 * `shown` when the folder cannot be read.
 */
#include "os/file_system.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "os/file_error.h"
#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"
#include "os/unique_fd.h"
#include "text/safe_text.h"

// Every build uses 64-bit file offsets and time (see CMakeLists.txt).
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "build with _TIME_BITS=64");

namespace quorl {

namespace {

// The place of the last separator in `path`, or npos.
std::size_t lastSeparator(const std::string& path) {
  // Counts down from the size, so the unsigned index never wraps below 0.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return i - 1;
  }
  return std::string::npos;
}

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  if (slash == std::string::npos) return "";
  const std::size_t root = pathRootLength(path);
  // A separator inside the root keeps the root, so "/a" gives "/". Otherwise the result is
  // everything before the last separator, so "/a/b" gives "/a".
  return slash < root ? path.substr(0, root)
                      : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // A folder such as "/" already ends in a separator, so none is added.
  if (isPathSeparator(folder.back())) return folder + name;
  return folder + preferredSeparator() + name;
}

std::string openableFolder(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

std::vector<std::string> folderEntries(
    const Folder& folder, const std::string& shown,
    const std::function<bool(std::string_view)>& keep) {
  return folderEntriesAt(SeamAccess::of(folder), shown, keep);
}

std::vector<std::string> folderEntriesAt(
    int dir, const std::string& shown,
    const std::function<bool(std::string_view)>& keep) {
  std::vector<std::string> entries;
  if (systemCalls().forEachEntry(dir, [&](const char* name) {
        if (keep(name)) entries.emplace_back(name);
        return true;
      }) != 0) {
    throw systemError(shown, "cannot list the folder", errno);
  }
  // Sorted so that callers get the same order whatever order the file system lists the entries in.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace quorl
