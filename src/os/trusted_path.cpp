#include "os/trusted_path.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "os/file_error.h"
#include "os/file_system.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

std::deque<std::string> splitPath(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

UniqueFd openStart(bool absolute, const std::string& shown,
                   const std::string& action) {
  UniqueFd fd(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) throw systemError(shown, action, errno);
  return fd;
}

// The folder `path_fd` (opened O_PATH) opened for reading, so that it can
// be listed, locked and flushed; the O_PATH descriptor itself when the
// folder may only be searched.
UniqueFd readableFolder(UniqueFd path_fd) {
  const int fd =
      ::openat(path_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return path_fd;
  return UniqueFd(fd);
}

bool isProcFolder(int dir) {
  struct statfs info {};
  return ::fstatfs(dir, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

std::string readLink(int dir, const std::string& name, const struct stat& info,
                     const std::string& shown) {
  std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + 256);
  const ssize_t length =
      ::readlinkat(dir, name.c_str(), buffer.data(), buffer.size());
  if (length < 0) throw systemError(shown, "cannot follow the link", errno);
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

bool isTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

TrustedPath walkTrusted(const std::string& path, const std::string& shown,
                        const std::string& action) {
  const bool absolute = !path.empty() && path.front() == '/';
  bool ends_in_folder = path.empty() || path.back() == '/';
  std::deque<std::string> parts = splitPath(path);
  UniqueFd dir = openStart(absolute, shown, action);
  std::string reached = absolute ? "/" : "";
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty() && !ends_in_folder;
    if (part == ".") {
      if (parts.empty()) ends_in_folder = true;
      continue;
    }
    struct stat info {};
    if (::fstatat(dir.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) {
        TrustedPath result;
        result.folder = readableFolder(std::move(dir));
        result.name = part;
        result.target = joinPath(reached, part);
        return result;
      }
      throw systemError(shown, action, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      const std::string link = joinPath(reached, part);
      if (!isTrustedOwner(info.st_uid)) {
        throw FileError(printableText(link),
                        "is a link owned by user " +
                            std::to_string(info.st_uid) +
                            ", neither this run's user nor root; refusing to "
                            "follow it");
      }
      if (++links > kMaxLinks) throw systemError(shown, action, ELOOP);
      const std::string target = readLink(dir.get(), part, info, shown);
      if (target.empty()) throw systemError(shown, action, ENOENT);
      if (target.front() != '/' && isProcFolder(dir.get())) {
        // A link of /proc whose text is no path ("pipe:[1234]" for a pipe,
        // "1234" for /proc/self): only the kernel can follow it.
        UniqueFd object(::openat(dir.get(), part.c_str(), O_PATH | O_CLOEXEC));
        struct stat reached_info {};
        if (!object.valid() || ::fstat(object.get(), &reached_info) != 0) {
          throw systemError(shown, action, errno);
        }
        if (S_ISDIR(reached_info.st_mode)) {
          dir = std::move(object);
          reached = link;
          if (parts.empty()) ends_in_folder = true;
          continue;
        }
        if (!parts.empty()) throw systemError(shown, action, ENOTDIR);
        TrustedPath result;
        result.folder = std::move(dir);
        result.object = std::move(object);
        result.target = link;
        result.exists = true;
        result.info = reached_info;
        return result;
      }
      std::deque<std::string> more = splitPath(target);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.front() == '/') {
        dir = openStart(true, shown, action);
        reached = "/";
      } else if (parts.empty()) {
        ends_in_folder = true;  // a link to "." or "/"
      }
      continue;
    }
    if (last) {
      TrustedPath result;
      result.folder = readableFolder(std::move(dir));
      result.name = part;
      result.target = joinPath(reached, part);
      result.exists = true;
      result.info = info;
      return result;
    }
    if (!S_ISDIR(info.st_mode)) throw systemError(shown, action, ENOTDIR);
    const int next = ::openat(dir.get(), part.c_str(),
                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) throw systemError(shown, action, errno);
    dir.reset(next);
    reached = joinPath(reached, part);
  }
  TrustedPath result;
  result.folder = readableFolder(std::move(dir));
  result.target = reached.empty() ? "." : reached;
  result.exists = true;
  ::fstat(result.folder.get(), &result.info);
  return result;
}

int openTrusted(const std::string& path, const std::string& shown, int flags,
                mode_t mode) {
  const TrustedPath where = walkTrusted(path, shown, "cannot open");
  if (where.name.empty()) {
    errno = EISDIR;
    return -1;
  }
  return ::openat(where.folder.get(), where.name.c_str(), flags | O_NOFOLLOW,
                  mode);
}

}  // namespace quorl
