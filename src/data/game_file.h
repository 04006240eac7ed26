// Finding files as DOS finds them. Under a DOS emulator the game's files
// are often stored in upper case (QUORL.CNF, PLAYER.DAT) on a file system
// that tells cases apart, and DOS matches names in any case.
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

// Returns the entries of `folder` ("" for the current one) that name `name`
// as DOS matches it: just `name` when it exists under that exact name,
// else every entry that differs from it only by ASCII case, sorted; none
// when nothing matches. Throws FileError when the folder cannot be listed.
std::vector<std::string> dosMatches(const std::string& folder,
                                    const std::string& name);

// Returns "A, B, C" for a list of matches, each made printable.
std::string matchList(const std::vector<std::string>& matches);

// Returns the name under which the file `name` is found in the current
// folder: `name` itself when it exists, else its one case-insensitive match,
// else nothing. Throws FileError when several names match only by case.
std::optional<std::string> findGameFile(const std::string& name);

}  // namespace quorl

#endif  // QUORL_DATA_GAME_FILE_H_
