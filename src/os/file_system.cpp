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

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string openableFolder(const std::string& folder) {
  return folder.empty() ? "." : folder;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  const std::string opened = openableFolder(folder);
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
