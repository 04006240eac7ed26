/*
 * Settles which account a run acts as and, when the process is root, drops to that account for
 * good before the game is touched. becomeGameUser takes the account from --user or from the true
 * owner of the game folder, looks it up through systemCalls, then sets supplementary groups, then
 * group ids, then user ids, and finally checks that root cannot be regained. Runs that are not
 * root, and games owned by root, keep the current account. describeAccount formats an account for
 * messages.
 */
#include "os/privilege.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "os/file_error.h"
#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"
#include "os/write_policy.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

// Result of one account lookup; when found is false the ids stay 0 and the texts stay empty.
struct Entry {
  bool found = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

Entry lookUp(const UserEntry& entry, bool found) {
  Entry result;
  if (!found) return result;
  result.found = true;
  result.uid = entry.user;
  result.gid = entry.group;
  result.name = entry.name;
  result.home = entry.home;
  return result;
}

// Raised when the account database itself fails, which differs from a user who simply does not
// exist.
[[noreturn]] void lookUpFailed(const std::string& what, int error) {
  throw std::runtime_error(
      "cannot look up " + what +
      " in the system's accounts: " + std::strerror(error));
}

Entry byName(const std::string& name) {
  UserEntry entry;
  bool found = false;
  const int error = systemCalls().userByName(name, entry, found);
  // A lookup error throws here, while an unknown name comes back as an Entry with found false.
  if (error != 0) lookUpFailed("the user " + printableText(name), error);
  return lookUp(entry, found);
}

Entry byUid(uid_t uid) {
  UserEntry entry;
  bool found = false;
  const int error = systemCalls().userById(uid, entry, found);
  if (error != 0) lookUpFailed("user " + std::to_string(uid), error);
  return lookUp(entry, found);
}

// The effective account as it is, with switched false; name and home are empty when the uid has no
// account entry.
Account current() {
  const Entry entry = byUid(::geteuid());
  return {::geteuid(), ::getegid(), entry.found ? entry.name : "", false,
          entry.found ? entry.home : ""};
}

}  // namespace

Account becomeGameUser(const Folder& game, const std::string& game_folder,
                       const std::optional<std::string>& user) {
  Entry named;
  if (user) {
    named = byName(*user);
    if (!named.found) {
      throw UsageError("--user " + *user + ": no such user");
    }
  }
  // Without root no switch is possible, so --user is accepted only when it names the effective
  // user itself.
  if (::geteuid() != 0) {
    if (user && named.uid != ::geteuid()) {
      throw UsageError("--user " + *user +
                       ": only root can run as another user");
    }
    return current();
  }

  // Status is taken through the folder's already open descriptor, so the owner is that of the
  // folder actually opened, not of whatever its path names now.
  const int folder_fd = SeamAccess::of(game);
  Account account{};
  Entry entry = named;
  if (!user) {
    FileInfo folder{};
    if (systemCalls().fstat(folder_fd, &folder) != 0) {
      throw systemError(game_folder, "cannot open", errno);
    }
    // The owner in truth: on a FUSE file system that a user mounted, that
    // user, whatever owners it reports.
    folder.user = trueOwner(folder_fd, folder, game_folder);
    if (folder.user == 0) return current();  // root's own game
    entry = byUid(folder.user);
    // A uid with no account falls back to the folder's group below, and that fallback is refused
    // when the group is 0.
    if (!entry.found && folder.group == 0) {
      // Root's group would give the run what root's group may do.
      throw FileError(game_folder,
                      "belongs to user " + std::to_string(folder.user) +
                          ", who has no account, and to root's group, which "
                          "a run never acts as; run as the game's user with "
                          "--user NAME");
    }
    account.uid = folder.user;
    // The account's primary group when it has an entry, otherwise the folder's group.
    account.gid = entry.found ? entry.gid : folder.group;
  } else {
    // --user naming root, or any name whose uid is 0, means no switch.
    if (named.uid == 0) return current();
    account.uid = named.uid;
    account.gid = named.gid;
  }
  account.name = entry.found ? entry.name : "";
  account.home = entry.found ? entry.home : "";
  account.switched = true;

  const std::string who = "cannot switch to " + describeAccount(account);
  // initgroups loads the account's supplementary groups; with no account entry setgroups(0) drops
  // all of root's instead. Both need root, so they must come before the user switch.
  const int groups = entry.found ? ::initgroups(entry.name.c_str(), account.gid)
                                 : ::setgroups(0, nullptr);
  if (groups != 0) throw systemError(game_folder, who, errno);
  // Group ids are set before user ids because setresgid needs the root privilege that setresuid
  // gives up.
  if (::setresgid(account.gid, account.gid, account.gid) != 0 ||
      ::setresuid(account.uid, account.uid, account.uid) != 0) {
    throw systemError(game_folder, who, errno);
  }
  // For good: no way back to root may remain.
  uid_t real = 0, effective = 0, saved = 0;
  // All three user ids must equal the target, and a setuid(0) that succeeds would prove root could
  // still be regained.
  if (::getresuid(&real, &effective, &saved) != 0 || real != account.uid ||
      effective != account.uid || saved != account.uid || ::setuid(0) == 0) {
    throw FileError(game_folder, who + ": the switch did not hold");
  }
  return account;
}

// Accepts any value; the checks on --user are made in becomeGameUser.
void checkUserOption(const std::optional<std::string>&) {}

// With uid 1000, gid 100 and name "games" the text is "games (user 1000, group 100)"; without a
// name only the ids part is returned.
std::string describeAccount(const Account& account) {
  const std::string ids = "user " + std::to_string(account.uid) + ", group " +
                          std::to_string(account.gid);
  if (account.name.empty()) return ids;
  return printableText(account.name) + " (" + ids + ")";
}

}  // namespace quorl
