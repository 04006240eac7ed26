#include "os/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "os/file_error.h"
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
  return folderEntriesAt(AT_FDCWD, opened, printableText(opened));
}

std::vector<std::string> folderEntriesAt(int dir, const std::string& name,
                                         const std::string& shown) {
  const int fd =
      ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : ::fdopendir(fd);
  if (listing == nullptr) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw systemError(shown, "cannot list the folder", error);
  }
  std::vector<std::string> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") {
      entries.push_back(entry_name);
    }
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) throw systemError(shown, "cannot list the folder", error);
  return entries;
}

}  // namespace quorl
