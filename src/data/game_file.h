// Finding the game's files in the current folder. Under a DOS emulator they
// are often stored in upper case (QUORL.CNF, PLAYER.DAT) on a file system
// that tells cases apart.
#ifndef QUORL_DATA_GAME_FILE_H_
#define QUORL_DATA_GAME_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// Returns the names in `entries` that equal `name` when ASCII case is
// ignored, in sorted order.
std::vector<std::string> caseInsensitiveMatches(
    std::string_view name, const std::vector<std::string>& entries);

// Returns the name under which the file `name` is found in the current
// folder: `name` itself when it exists, else its one case-insensitive match,
// else nothing. Throws FileError when several names match only by case.
std::optional<std::string> findGameFile(const std::string& name);

}  // namespace quorl

#endif  // QUORL_DATA_GAME_FILE_H_
