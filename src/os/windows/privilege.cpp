// Who a run acts as, on Windows: the user who started it. There is no
// root to come from and no other account to become, so --user is refused.
#include "os/privilege.h"

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/posix/system_names.h"
#include "text/safe_text.h"

namespace quorl {

void checkUserOption(const std::optional<std::string>& user) {
  if (user) {
    throw UsageError("--user " + *user +
                     ": on Windows a run always acts as the user who "
                     "starts it");
  }
}

Account becomeGameUser(const Folder&, const std::string&,
                       const std::optional<std::string>& user) {
  checkUserOption(user);
  const std::string name = userName(kWindowsUser);
  return {kWindowsUser, kWindowsUser, name.rfind("user ", 0) == 0 ? "" : name,
          false, ""};
}

std::string describeAccount(const Account& account) {
  return account.name.empty() ? "the user who started the run"
                              : printableText(account.name);
}

}  // namespace quorl
