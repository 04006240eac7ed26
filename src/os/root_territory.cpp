/*
 * Checks that a folder and every folder above it, up to "/", can be written by root alone, and
 * throws FileError naming the first folder that fails. requireRootTerritory climbs by opening ".."
 * from each O_PATH descriptor and stops when a folder's parent is the folder itself.
 * othersWhoWrite judges one folder from its owner and mode bits. pathOf recovers a descriptor's
 * path through /proc for the message. Sticky folders are accepted only above the starting folder.
 */
#include "os/root_territory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/system_calls.h"
#include "os/unique_fd.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

// The folder's path as the kernel tells it, else `fallback`.
std::string pathOf(int fd, const std::string& fallback) {
  std::string path;
  // Reading the link /proc/self/fd/N gives the path the kernel keeps for the descriptor; a failed
  // read or a text not starting with '/' falls back to `fallback`.
  if (systemCalls().readLinkAt(AT_FDCWD,
                               ("/proc/self/fd/" + std::to_string(fd)).c_str(),
                               path) == 0 &&
      !path.empty() && path.front() == '/') {
    return printableText(path);
  }
  return fallback;
}

// Who besides root may write a folder of `info`, or "" for no one. A sticky
// folder counts as root's alone when `sticky_allowed`.
std::string othersWhoWrite(const FileInfo& info, bool sticky_allowed) {
  // An owner other than root can write the folder whatever its bits, since the owner may change
  // them, so that owner is named first.
  if (info.user != 0) return userName(info.user);
  // The sticky test comes before the world-write test, so a 1777 folder such as /tmp passes above
  // the start but fails as the start itself.
  if (sticky_allowed && (info.mode & S_ISVTX) != 0) return "";
  if ((info.mode & S_IWOTH) != 0) return "every user";
  // Group write counts only for a group other than group 0, which is root's own.
  if ((info.mode & S_IWGRP) != 0 && info.group != 0) {
    return groupName(info.group);
  }
  return "";
}

}  // namespace

void requireRootTerritory(int folder, const std::string& shown) {
  SystemCalls& calls = systemCalls();
  UniqueFd dir(calls.openAt(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  bool first = true;
  for (;;) {
    FileInfo info{};
    if (!dir.valid() || calls.fstat(dir.get(), &info) != 0) {
      throw systemError(shown, "cannot open", errno);
    }
    const std::string who = othersWhoWrite(info, !first);
    if (!who.empty()) {
      const std::string user =
          info.user != 0 ? printableText(userName(info.user)) : "NAME";
      throw FileError(pathOf(dir.get(), shown),
                      who +
                          " can write this folder, and a run as root uses "
                          "only folders that root alone can write; run as "
                          "the game's user with --user " +
                          (user.rfind("user ", 0) == 0 ? "NAME" : user));
    }
    UniqueFd parent(
        calls.openAt(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    FileInfo above{};
    if (!parent.valid() || calls.fstat(parent.get(), &above) != 0) {
      throw systemError(shown, "cannot open", errno);
    }
    // At "/", ".." is the folder itself; comparing device as well as inode keeps a folder on
    // another file system with the same inode number from ending the climb early.
    if (above.device == info.device && above.inode == info.inode) return;
    dir = std::move(parent);
    first = false;
  }
}

}  // namespace quorl
