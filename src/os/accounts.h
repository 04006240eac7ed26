// Accounts as messages name them: by name, with the number only where the
// system knows no name for it.
#ifndef QUORL_OS_ACCOUNTS_H_
#define QUORL_OS_ACCOUNTS_H_

#include <string>

#include "os/system_names.h"

namespace quorl {

// Returns the user's name, printable, or "user 1002" when it has none.
std::string userName(uid_t uid);

// Returns "group " and the group's name, or "group 1002" when it has none.
std::string groupName(gid_t gid);

}  // namespace quorl

#endif  // QUORL_OS_ACCOUNTS_H_
