/*
 * Works out who, besides root or besides a folder's writers, may change or open a file, from its
 * access control list through the installed system calls, or from its permission bits when it has
 * none. accessOf turns bits or entries into the users, groups and "everyone" granted a wanted
 * permission, and othersWhoMayWrite names the first of them after trueOwner has put a file
 * system's mounter in place of the owner it reports. requireRootTerritory applies that to a folder
 * and each folder above it, and whoMayHoldWithoutWriting compares a lock file's openers with its
 * folder's writers.
 */
#include "os/write_policy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"
#include "os/unique_fd.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

bool holds(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The folder's path as the kernel tells it, else `fallback`.
std::string pathOf(int fd, const std::string& fallback) {
  std::string path;
  // Only an absolute answer is used; a failed read, or link text not starting with '/', gives
  // `fallback`.
  if (systemCalls().readLinkAt(AT_FDCWD,
                               ("/proc/self/fd/" + std::to_string(fd)).c_str(),
                               path) == 0 &&
      !path.empty() && path.front() == '/') {
    return printableText(path);
  }
  return fallback;
}

// Who besides root `access` names, or "". Root's group counts: users
// other than root may be its members.
std::string othersIn(const Access& access) {
  // Everyone comes first, then the first named user who is not root, then the first group, which
  // may be group 0.
  if (access.everyone) return "every user";
  for (const std::uint32_t user : access.users) {
    if (user != 0) return userName(user);
  }
  if (!access.groups.empty()) return groupName(access.groups.front());
  return "";
}

}  // namespace

// Without entries, the group bits give the file's group and the other bits give everyone. With
// entries, named users, named groups and the owning group count only for bits left by the mask,
// while the others entry is not masked; the owner entry is skipped, the owner being judged by the
// callers.
Access accessOf(int fd, const FileInfo& info, std::uint32_t wanted,
                const std::string& shown, bool folder_default) {
  std::vector<AclEntry> entries;
  if (systemCalls().readAcl(fd, folder_default, entries) != 0) {
    throw systemError(shown, "cannot read its access control list", errno);
  }
  Access access;
  if (entries.empty()) {
    // An empty default ACL gives no one, rather than falling back to the bits, which concern the
    // folder itself.
    if (folder_default) return access;
    // The permission bits alone.
    const std::uint32_t group = (info.mode >> 3) & 7;
    const std::uint32_t others = info.mode & 7;
    if ((group & wanted) != 0) access.groups.push_back(info.group);
    access.everyone = (others & wanted) != 0;
    return access;
  }
  // With no mask entry nothing is masked. For example, a named user allowed 7 under a mask of 5
  // keeps 5, which has no write bit.
  std::uint32_t mask = 7;
  for (const AclEntry& entry : entries) {
    if (entry.tag == AclEntry::Tag::kMask) mask = entry.allows;
  }
  for (const AclEntry& entry : entries) {
    const std::uint32_t masked = entry.allows & mask & wanted;
    switch (entry.tag) {
      case AclEntry::Tag::kUser:
        if (masked != 0) access.users.push_back(entry.id);
        break;
      case AclEntry::Tag::kOwningGroup:
        if (masked != 0) access.groups.push_back(info.group);
        break;
      case AclEntry::Tag::kGroup:
        if (masked != 0) access.groups.push_back(entry.id);
        break;
      case AclEntry::Tag::kOthers:
        if ((entry.allows & wanted) != 0) access.everyone = true;
        break;
      case AclEntry::Tag::kOwner:
      case AclEntry::Tag::kMask:
        break;
    }
  }
  return access;
}

std::uint32_t trueOwner(int fd, const FileInfo& info,
                        const std::string& shown) {
  // The value left in place when the file system reports its own owners, so info.user stands.
  std::uint32_t owner = SystemCalls::kNoMountOwner;
  if (systemCalls().mountOwner(fd, owner) != 0) {
    // Counted as the game user's, whom a run that is not root acts as.
    if (!runsAsRoot()) return runUser();
    // A run as root cannot tell whether the reported owners are real, so it refuses with kRefused
    // instead of guessing.
    throw FileError(shown,
                    std::string("cannot tell who mounted the file system "
                                "that holds it (") +
                        std::strerror(errno) +
                        "), so the owners it reports cannot be trusted; run "
                        "as the game's user with --user NAME",
                    ErrorKind::kRefused);
  }
  return owner == SystemCalls::kNoMountOwner ? info.user : owner;
}

// The advice names the owner's account, or "NAME" when the owner is root or has only a "user N"
// name.
FileError notRootsAlone(const std::string& shown, const std::string& who,
                        std::uint32_t owner) {
  const std::string user = owner != 0 ? printableText(userName(owner)) : "NAME";
  return FileError(shown,
                   who +
                       " can write this folder, and a run as root uses "
                       "only folders that root alone can write; run as "
                       "the game's user with --user " +
                       (user.rfind("user ", 0) == 0 ? "NAME" : user));
}

// A folder or file owned by anyone but root gives its owner at once. A sticky folder of root's
// passes before any ACL is read where `sticky_allowed`, and a folder's default ACL is read only
// when its own access names no one.
std::string othersWhoMayWrite(int fd, const FileInfo& info, bool sticky_allowed,
                              const std::string& shown) {
  if (info.user != 0) return userName(info.user);
  if (sticky_allowed && S_ISDIR(info.mode) && (info.mode & S_ISVTX) != 0) {
    return "";
  }
  std::string who = othersIn(accessOf(fd, info, AclEntry::kWrite, shown));
  if (who.empty() && S_ISDIR(info.mode)) {
    who = othersIn(accessOf(fd, info, AclEntry::kWrite, shown, true));
  }
  return who;
}

// Climbs through ".." from `folder`, judging each folder on the way, and ends at the one that is
// its own parent; only the first folder's stickiness depends on `sticky_allowed`, while a sticky
// folder of root's above it always passes.
void requireRootTerritory(int folder, const std::string& shown,
                          bool sticky_allowed) {
  const Admission admitted("judge");
  SystemCalls& calls = systemCalls();
  UniqueFd dir(calls.openAt(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  bool first = true;
  for (;;) {
    FileInfo info{};
    if (!dir.valid() || calls.fstat(dir.get(), &info) != 0) {
      throw systemError(shown, "cannot open", errno);
    }
    // The kernel's path for this folder, so that an error names the folder above that failed, not
    // `shown`.
    const std::string here = pathOf(dir.get(), shown);
    info.user = trueOwner(dir.get(), info, here);
    const std::string who =
        othersWhoMayWrite(dir.get(), info, !first || sticky_allowed, here);
    if (!who.empty()) throw notRootsAlone(here, who, info.user);
    UniqueFd parent(
        calls.openAt(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    FileInfo above{};
    if (!parent.valid() || calls.fstat(parent.get(), &above) != 0) {
      throw systemError(shown, "cannot open", errno);
    }
    // At the top of the tree ".." is the same folder, with the same device and inode, and the walk
    // ends.
    if (above.device == info.device && above.inode == info.inode) return;
    dir = std::move(parent);
    first = false;
  }
}

// Through this overload the starting folder never passes for being sticky.
void requireRootTerritory(const Folder& folder, const std::string& shown) {
  requireRootTerritory(SeamAccess::of(folder), shown, false);
}

// A sticky mode never excuses a file, so only its owner, bits and ACL decide.
void requireRootsFile(int fd, const FileInfo& given, const std::string& shown) {
  FileInfo info = given;
  info.user = trueOwner(fd, info, shown);
  std::string who = othersWhoMayWrite(fd, info, false, shown);
  if (who.empty()) return;
  throw FileError(shown, who +
                             " can change it, and a run as root writes "
                             "where it says; run as the game's user with "
                             "--user NAME");
}

// True when the folder's own group is among its writers, by the group bits or by an ACL entry for
// that group.
bool groupMayWrite(int fd, const FileInfo& folder, const std::string& shown) {
  const Access writers = accessOf(fd, folder, AclEntry::kWrite, shown);
  return holds(writers.groups, folder.group);
}

// Names the first user or group who may open the lock for reading or writing but may not write its
// folder, or returns "". Root, the run's effective user and the folder's owner always count as
// writers. For example, a lock of mode 0640 with group 4343, in a folder of mode 0755 with group
// 4343, gives "group 4343": the group may read the lock, but not write the folder.
std::string whoMayHoldWithoutWriting(int lock_fd, const FileInfo& lock,
                                     int folder_fd, const FileInfo& folder,
                                     const std::string& shown) {
  const Access writers = accessOf(folder_fd, folder, AclEntry::kWrite, shown);
  const Access openers =
      accessOf(lock_fd, lock, AclEntry::kRead | AclEntry::kWrite, shown);
  const auto userWrites = [&](std::uint32_t user) {
    return writers.everyone || user == 0 || user == ::geteuid() ||
           user == folder.user || holds(writers.users, user);
  };
  const auto groupWrites = [&](std::uint32_t group) {
    return writers.everyone || holds(writers.groups, group);
  };
  // The owner may open it in any case; one whose file carries a group that
  // may write the folder made it as that group's member.
  if (!userWrites(lock.user) && !groupWrites(lock.group)) {
    return userName(lock.user);
  }
  // A lock anyone may open is refused unless anyone may also write the folder.
  if (openers.everyone && !writers.everyone) return "every user";
  for (const std::uint32_t user : openers.users) {
    if (!userWrites(user)) return userName(user);
  }
  for (const std::uint32_t group : openers.groups) {
    if (!groupWrites(group)) return groupName(group);
  }
  return "";
}

}  // namespace quorl
