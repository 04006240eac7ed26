// Who the run is, and accounts as messages name them: by name, with the
// number only where the system knows no name for it.
#ifndef QUORL_OS_ACCOUNTS_H_
#define QUORL_OS_ACCOUNTS_H_

#include <cstdint>
#include <string>

namespace quorl {

// The user the run acts as (its effective user); on Windows, the one user
// that the layer knows.
std::uint32_t runUser();

// True when the run acts as root, who may write anywhere (never on
// Windows, where a run has its account's own rights).
bool runsAsRoot();

// Returns the user's name, printable, or "user 1002" when it has none.
std::string userName(std::uint32_t user);

// Returns "group " and the group's name, or "group 1002" when it has none.
std::string groupName(std::uint32_t group);

}  // namespace quorl

#endif  // QUORL_OS_ACCOUNTS_H_
