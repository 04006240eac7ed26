// Who a run acts as. Started by root (a root crontab, a root service), the
// program becomes the game's user for good before it reads or writes
// anything, so that what the board's user controls (the configuration,
// the player file with the names callers chose, the bulletin folders)
// can never make root read or write anything that user could not.
#ifndef QUORL_OS_PRIVILEGE_H_
#define QUORL_OS_PRIVILEGE_H_

#include <optional>
#include <string>

#include <cstdint>

#include "os/folder.h"

namespace quorl {

struct Account {
  std::uint32_t uid;
  std::uint32_t gid;
  std::string name;  // "" when the user has no account entry
  bool switched;     // the run started as root and became this user
  std::string home;  // the user's home folder, "" when none is known
};

// When the process runs as root, becomes for good (initgroups, setresgid,
// setresuid) the user `user` names or, without it, the owner of the game
// folder open as `folder`, whose path is `game_folder`: on a file system
// whose mounter chose the owners it reports (a user's FUSE mount), that
// mounter. An owner with no account entry gets the folder's group and no
// supplementary groups, unless that group is root's: that is refused. The run
// stays root only when the folder is root's and no user is named (or the user
// named is root). Without root, a `user` other than the process's own is
// refused. Returns the account the run acts as. Throws UsageError for an
// unknown user, std::runtime_error when the accounts cannot be looked up, and
// FileError naming the game folder when the switch fails.
Account becomeGameUser(const Folder& folder, const std::string& game_folder,
                       const std::optional<std::string>& user);

// Throws UsageError when this system has no use for --user `user`
// (Windows, where a run always acts as whoever starts it); else nothing.
void checkUserOption(const std::optional<std::string>& user);

// Returns "bbs (user 1000, group 1000)", or "user 1000, group 1000" for a
// user without an account entry.
std::string describeAccount(const Account& account);

}  // namespace quorl

#endif  // QUORL_OS_PRIVILEGE_H_
