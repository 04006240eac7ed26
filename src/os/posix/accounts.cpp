/*
 * Identifies the run's effective user, and turns user and group ids into names for messages by
 * looking them up through the systemCalls() seam.
 */
#include "os/accounts.h"

#include <vector>

#include "os/posix/system_calls.h"
#include "os/posix/system_names.h"
#include "text/safe_text.h"

namespace quorl {

std::uint32_t runUser() { return static_cast<std::uint32_t>(::geteuid()); }

bool runsAsRoot() { return ::geteuid() == 0; }

std::string userName(std::uint32_t uid) {
  UserEntry entry;
  bool found = false;
  if (systemCalls().userById(uid, entry, found) == 0 && found) {
    return printableText(entry.name);
  }
  // A failed lookup, or one that finds nothing, falls back to the number: uid 1001 becomes "user
  // 1001".
  return "user " + std::to_string(uid);
}

std::string groupName(std::uint32_t gid) {
  std::string name;
  bool found = false;
  if (systemCalls().groupById(gid, name, found) == 0 && found) {
    return "group " + printableText(name);
  }
  return "group " + std::to_string(gid);
}

}  // namespace quorl
