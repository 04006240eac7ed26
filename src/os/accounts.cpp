/*
 * Names accounts for messages: each lookup goes through systemCalls(), and a failed call or a
 * missing entry falls back to the number.
 */
#include "os/accounts.h"

#include <vector>

#include "os/system_calls.h"
#include "text/safe_text.h"

namespace quorl {

std::string userName(uid_t uid) {
  UserEntry entry;
  bool found = false;
  if (systemCalls().userById(uid, entry, found) == 0 && found) {
    return printableText(entry.name);
  }
  return "user " + std::to_string(uid);
}

std::string groupName(gid_t gid) {
  std::string name;
  bool found = false;
  if (systemCalls().groupById(gid, name, found) == 0 && found) {
    // Both outcomes start with "group ".
    return "group " + printableText(name);
  }
  return "group " + std::to_string(gid);
}

}  // namespace quorl
