// The fixed order of a whole run, and everything it shows on the console.
#ifndef QUORL_APP_RUN_H_
#define QUORL_APP_RUN_H_

#include <string_view>

#include "app/console.h"

namespace quorl {

// Shown under the banner: exactly 80 characters, not centred.
inline constexpr std::string_view kCreditLine =
    "  quorl-bulletin  *  ranks the players of Quorl and writes the board "
    "bulletins  ";
static_assert(kCreditLine.size() == 80);

// Runs the bulletin maker in the current folder: shows the banner, reads the
// bulletin paths from the configuration, loads the players, announces the
// two paths and writes both bulletins. Throws FileError at the first
// failure, before any later step; the console's colours are left for the
// caller to reset.
void runBulletinMaker(Console& console);

}  // namespace quorl

#endif  // QUORL_APP_RUN_H_
