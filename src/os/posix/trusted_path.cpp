#include "os/trusted_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <stdexcept>
#include <vector>

#include "os/accounts.h"
#include "os/paths.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/posix/system_calls.h"
#include "os/posix/seam_access.h"
#include "os/write_policy.h"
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

bool isTrustedOwner(std::uint32_t owner) {
  return owner == ::geteuid() || owner == 0;
}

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

namespace {

// A walk in progress: where it is, and what it is for.
struct Walk {
  const std::string& shown;
  const std::string& action;
  Purpose purpose;
  bool as_root;  // the run acts as root: every folder and link is judged
};

// Throws unless the folder open as `fd` of `info`, reached as `here`, is
// root's alone, for a run that acts as root; a sticky folder of root's
// counts where `sticky_allowed`.
void judgeFolder(const Walk& walk, int fd, FileInfo info,
                 const std::string& here, bool sticky_allowed) {
  if (!walk.as_root) return;
  info.user = trueOwner(fd, info, printableText(here));
  const std::string who =
      othersWhoMayWrite(fd, info, sticky_allowed, printableText(here));
  if (!who.empty()) throw notRootsAlone(printableText(here), who, info.user);
}

// Judges the folder a relative walk starts at, the current one, with every
// folder above it.
void judgeStart(const Walk& walk, int fd) {
  if (walk.as_root) requireRootTerritory(fd, walk.shown, true);
}

// The path `reached`, then the names left to walk.
std::string withRest(const std::string& reached,
                     const std::deque<std::string>& parts) {
  std::string path = reached;
  for (const std::string& part : parts) path = joinPath(path, part);
  return path;
}

TrustedPath walkFrom(const Walk& walk, UniqueFd dir, std::string reached,
                     std::deque<std::string> parts, bool ends_in_folder) {
  SystemCalls& calls = systemCalls();
  const std::string& shown = walk.shown;
  const std::string& action = walk.action;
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
      // The kernel's view of processes holds no file of the game or
      // bulletin, only other names for files (/proc/self/cwd/...,
      // /proc/self/root/...) that would get past every check made by
      // path. Only a link to one of this process's own descriptors, which
      // the sysop handed it (/dev/stdout), is followed, and only to write.
      std::deque<std::string> rest = parts;
      rest.push_front(part);
      if (walk.purpose != Purpose::kWrite ||
          ownDescriptor(withRest(reached, rest)) < 0) {
        throw FileError(shown,
                        "lies under " + printableText(reached) +
                            ", the kernel's view of processes, which "
                            "holds no file of the game or bulletin; name "
                            "the file by its own path");
      }
      // Every link of /proc is the kernel's own ("pipe:[1234]" for a pipe,
      // "/var/log/x (deleted)" for a removed file): only the kernel can
      // follow it, so it is opened, never walked.
      UniqueFd object(
          calls.openAt(dir.get(), part.c_str(), O_PATH | O_CLOEXEC, 0));
      FileInfo info{};
      if (!object.valid() || calls.fstat(object.get(), &info) != 0) {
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
      result.object = SeamAccess::object(std::move(object), ownDescriptor(here));
      result.target = here;
      result.exists = true;
      result.info = info;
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
      // Who made the link, in truth: on a file system whose mounter chose
      // the owners it reports, the mounter.
      const std::uint32_t owner =
          trueOwner(entry.get(), info, printableText(here));
      if (!isTrustedOwner(owner) || (walk.as_root && owner != 0)) {
        throw FileError(printableText(here),
                        "is a link owned by " + userName(owner) +
                            ", neither this run's user nor root; refusing "
                            "to follow it");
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
        FileInfo root{};
        if (calls.fstat(dir.get(), &root) != 0) {
          throw systemError(shown, action, errno);
        }
        judgeFolder(walk, dir.get(), root, reached, true);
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
    judgeFolder(walk, entry.get(), info, here, true);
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

// Judges, for a run as root, the folder a walk for `walk` ended in: a
// folder the run writes files in may not be sticky, where others may
// leave names that it would then write through.
void judgeLastFolder(const Walk& walk, const TrustedPath& result) {
  if (!walk.as_root || walk.purpose != Purpose::kWrite ||
      result.object.valid()) {
    return;
  }
  FileInfo info{};
  if (systemCalls().fstat(result.folder.get(), &info) != 0) {
    throw systemError(walk.shown, walk.action, errno);
  }
  judgeFolder(walk, result.folder.get(), info,
              result.name.empty() ? result.target : folderOf(result.target),
              false);
}

}  // namespace

TrustedPath walkTrusted(const std::string& path, const std::string& shown,
                        const std::string& action, Purpose purpose) {
  const Admission admitted(purposeName(purpose));
  const Walk walk{shown, action, purpose, runsAsRoot()};
  const std::string root = rootOf(path);
  const bool ends_in_folder = path.empty() || isPathSeparator(path.back());
  UniqueFd dir = openStart(root, shown, action);
  if (root.empty()) {
    judgeStart(walk, dir.get());
  } else {
    FileInfo info{};
    if (systemCalls().fstat(dir.get(), &info) != 0) {
      throw systemError(shown, action, errno);
    }
    judgeFolder(walk, dir.get(), info, root, true);
  }
  TrustedPath result =
      walkFrom(walk, std::move(dir), root.empty() ? currentFolderPath() : root,
               splitPath(path), ends_in_folder);
  judgeLastFolder(walk, result);
  return result;
}

TrustedPath walkTrustedFrom(const TrustedPath& from, const std::string& name,
                            const std::string& shown,
                            const std::string& action, Purpose purpose) {
  const Admission admitted(purposeName(purpose));
  const Walk walk{shown, action, purpose, runsAsRoot()};
  UniqueFd dir(systemCalls().openAt(from.folder.get(), ".",
                                    O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.valid()) throw systemError(shown, action, errno);
  TrustedPath result =
      walkFrom(walk, std::move(dir), from.target, splitPath(name), true);
  judgeLastFolder(walk, result);
  return result;
}

std::vector<std::string> folderEntries(
    const TrustedPath& folder, const std::string& shown,
    const std::function<bool(std::string_view)>& keep) {
  return folderEntriesAt(folder.folder.get(), shown, keep);
}

int openTrusted(const std::string& path, const std::string& shown, int flags,
                Purpose purpose, std::uint32_t mode) {
  const Admission admitted(purposeName(purpose));
  const TrustedPath where = walkTrusted(path, shown, "cannot open", purpose);
  if (where.name.empty()) {
    errno = where.object.valid() ? EINVAL : EISDIR;
    return -1;
  }
  return systemCalls().openAt(where.folder.get(), where.name.c_str(),
                              flags | O_NOFOLLOW, static_cast<mode_t>(mode));
}

void enterFolder(const std::string& path, const std::string& shown) {
  const std::string action = "cannot change to this folder";
  const TrustedPath where =
      walkTrusted(path + "/", shown, action, Purpose::kBelieve);
  if (systemCalls().fchdir(where.folder.get()) != 0) {
    throw systemError(shown, action, errno);
  }
}

}  // namespace quorl
