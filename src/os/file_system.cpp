/*
 * Splits and joins paths, and lists folders for the readers and writers. folderOf, nameOf and
 * joinPath scan for separators as isPathSeparator defines them, and folderOf keeps a path's root
 * whole. folderEntries opens a folder relative to the current folder and passes the descriptor to
 * folderEntriesAt. folderEntriesAt lists it through systemCalls() and turns a failure into a
 * FileError that names the printable path.
 */
#include "os/file_system.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "os/file_error.h"
#include "os/system_calls.h"
#include "os/unique_fd.h"
#include "text/safe_text.h"

// Every build uses 64-bit file offsets and time (see CMakeLists.txt).
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");
static_assert(sizeof(time_t) == 8, "build with _TIME_BITS=64");

namespace quorl {

namespace {

// The place of the last separator in `path`, or npos.
std::size_t lastSeparator(const std::string& path) {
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
  // A separator inside the root, as pathRootLength measures it, keeps the whole root, and a
  // separator at index 0 gives "/"; for example, "a/b/c" gives "a/b".
  return slash < root ? path.substr(0, root)
                      : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (isPathSeparator(folder.back())) return folder + name;
  // The separator the folder is written with (a Windows folder's own).
  const bool backslashes = folder.find('/') == std::string::npos &&
                           folder.find('\\') != std::string::npos &&
                           isPathSeparator('\\');
  return folder + (backslashes ? "\\" : "/") + name;
}

std::string openableFolder(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  const std::string opened = openableFolder(folder);
  // shown is computed before the open so that the errno read in the throw comes straight from the
  // failed open.
  const std::string shown = printableText(opened);
  UniqueFd dir(systemCalls().openAt(AT_FDCWD, opened.c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.valid()) throw systemError(shown, "cannot list the folder", errno);
  return folderEntriesAt(dir.get(), shown);
}

std::vector<std::string> folderEntriesAt(int dir, const std::string& shown) {
  std::vector<std::string> entries;
  if (systemCalls().listFolder(dir, entries) != 0) {
    throw systemError(shown, "cannot list the folder", errno);
  }
  return entries;
}

}  // namespace quorl
