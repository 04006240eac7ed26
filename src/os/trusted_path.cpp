#include "os/trusted_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/system_calls.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

// The names of `path` after its root, in order.
std::deque<std::string> splitPath(const std::string& path) {
  std::deque<std::string> parts;
  std::string part;
  for (std::size_t i = pathRootLength(path); i <= path.size(); ++i) {
    if (i == path.size() || isPathSeparator(path[i])) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;
}

// Opens `root` ("" for the current folder) to start a walk from.
UniqueFd openStart(const std::string& root, const std::string& shown,
                   const std::string& action) {
  UniqueFd fd(systemCalls().openAt(AT_FDCWD, root.empty() ? "." : root.c_str(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd.valid()) throw systemError(shown, action, errno);
  return fd;
}

// The root that starts `path`, every separator in it the system's own.
std::string rootOf(const std::string& path) {
  std::string root = path.substr(0, pathRootLength(path));
  for (char& c : root) {
    if (isPathSeparator(c)) c = preferredSeparator();
  }
  return root;
}

// The folder `path_fd` (opened O_PATH) opened for reading, so that it can
// be listed, locked and flushed; the O_PATH descriptor itself when the
// folder may only be searched.
UniqueFd readableFolder(UniqueFd path_fd) {
  const int fd = systemCalls().openAt(path_fd.get(), ".",
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return path_fd;
  return UniqueFd(fd);
}

// The number N of a path /proc/self/fd/N (or /proc/PID/fd/N of this
// process), or -1.
int ownDescriptor(const std::string& path) {
  const std::string pid = std::to_string(::getpid());
  for (const std::string& prefix :
       {std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
        "/proc/" + pid + "/fd/"}) {
    if (path.rfind(prefix, 0) != 0) continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return -1;
    }
    return std::stoi(digits);
  }
  return -1;
}

// The error for a missing or unusable folder `reached` on the way.
FileError folderError(const std::string& shown, const std::string& action,
                      const std::string& reached, int error) {
  if (error == ENOENT && !reached.empty()) {
    return FileError(
        shown,
        action + ": the folder " + printableText(reached) + " does not exist",
        kindOfSystemError(error), reached);
  }
  return systemError(shown, action, error);
}

}  // namespace

bool isTrustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::string currentFolderPath() {
  std::string folder = systemCalls().currentFolder();
  if (folder.empty()) {
    throw std::runtime_error(
        std::string("cannot tell which folder is the current "
                    "one: ") +
        std::strerror(errno));
  }
  return folder;
}

TrustedPath walkTrusted(const std::string& path, const std::string& shown,
                        const std::string& action) {
  SystemCalls& calls = systemCalls();
  const std::string root = rootOf(path);
  bool ends_in_folder = path.empty() || isPathSeparator(path.back());
  std::deque<std::string> parts = splitPath(path);
  UniqueFd dir = openStart(root, shown, action);
  std::string reached = root.empty() ? currentFolderPath() : root;
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty() && !ends_in_folder;
    if (part == ".") {
      if (parts.empty()) ends_in_folder = true;
      continue;
    }
    const std::string here = joinPath(reached, part);
    if (calls.onProc(dir.get())) {
      // Every link of /proc is the kernel's own ("pipe:[1234]" for a pipe,
      // "/var/log/x (deleted)" for a removed file): only the kernel can
      // follow it, so it is opened, never walked.
      UniqueFd object(
          calls.openAt(dir.get(), part.c_str(), O_PATH | O_CLOEXEC, 0));
      FileInfo info{};
      if (!object.valid() || calls.fstat(object.get(), &info) != 0) {
        if (errno == ENOENT && last) {
          throw systemError(shown, action, errno);  // no new files in /proc
        }
        throw systemError(shown, action, errno);
      }
      if (S_ISDIR(info.mode)) {
        dir = std::move(object);
        reached = here;
        if (parts.empty()) ends_in_folder = true;
        continue;
      }
      if (!parts.empty()) throw systemError(shown, action, ENOTDIR);
      TrustedPath result;
      result.folder = std::move(dir);
      result.object = std::move(object);
      result.target = here;
      result.exists = true;
      result.info = info;
      result.open_fd = ownDescriptor(here);
      return result;
    }
    // The entry itself, never what it names: a link is then checked and
    // read through this one descriptor.
    UniqueFd entry(calls.openAt(dir.get(), part.c_str(),
                                O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    FileInfo info{};
    if (!entry.valid()) {
      if (errno == ENOENT && last) {
        TrustedPath result;
        result.folder = readableFolder(std::move(dir));
        result.name = part;
        result.target = here;
        return result;
      }
      throw folderError(shown, action, here, errno);
    }
    if (calls.fstat(entry.get(), &info) != 0) {
      throw systemError(shown, action, errno);
    }
    if (S_ISLNK(info.mode)) {
      if (!isTrustedOwner(info.user)) {
        throw FileError(printableText(here),
                        "is a link owned by " + userName(info.user) +
                            ", neither this run's user nor root; refusing to "
                            "follow it");
      }
      if (info.links > 1) {
        throw FileError(printableText(here),
                        "is a link with more than one name, which anyone "
                        "who may write a folder can make; refusing to follow "
                        "it");
      }
      if (++links > kMaxLinks) throw systemError(shown, action, ELOOP);
      std::string target;
      if (calls.readLinkAt(entry.get(), "", target) != 0) {
        throw systemError(shown, "cannot follow the link", errno);
      }
      if (target.empty()) throw systemError(shown, action, ENOENT);
      std::deque<std::string> more = splitPath(target);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (pathRootLength(target) > 0) {
        reached = rootOf(target);
        dir = openStart(reached, shown, action);
      }
      if (parts.empty()) ends_in_folder = true;  // a link to "." or "/"
      continue;
    }
    if (last) {
      TrustedPath result;
      result.folder = readableFolder(std::move(dir));
      result.name = part;
      result.target = here;
      result.exists = true;
      result.info = info;
      return result;
    }
    if (!S_ISDIR(info.mode)) throw systemError(shown, action, ENOTDIR);
    dir = std::move(entry);  // a folder opened O_PATH, searchable as it is
    reached = here;
  }
  TrustedPath result;
  result.folder = readableFolder(std::move(dir));
  result.target = reached;
  result.exists = true;
  if (calls.fstat(result.folder.get(), &result.info) != 0) {
    throw systemError(shown, action, errno);
  }
  return result;
}

int openTrusted(const std::string& path, const std::string& shown, int flags,
                mode_t mode) {
  const TrustedPath where = walkTrusted(path, shown, "cannot open");
  if (where.name.empty()) {
    errno = where.object.valid() ? EINVAL : EISDIR;
    return -1;
  }
  return systemCalls().openAt(where.folder.get(), where.name.c_str(),
                              flags | O_NOFOLLOW, mode);
}

void enterFolder(const std::string& path, const std::string& shown) {
  const std::string action = "cannot change to this folder";
  const TrustedPath where = walkTrusted(path + "/", shown, action);
  if (systemCalls().fchdir(where.folder.get()) != 0) {
    throw systemError(shown, action, errno);
  }
}

}  // namespace quorl
