// Finding files as DOS finds them. Under a DOS emulator the game's files
// are often stored in upper case (QUORL.CNF, PLAYER.DAT) on a file system
// that tells cases apart, and DOS matches names in any case. Two names
// that differ only by case are a trap: DOS sees one of them, this program
// might use the other. So they are always an error, never a silent choice.
#ifndef QUORL_DATA_GAME_FILE_H_
#define QUORL_DATA_GAME_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "os/folder.h"

namespace quorl {

inline constexpr char kConfigFileName[] = "quorl.cnf";
inline constexpr char kPlayerFileName[] = "player.dat";

// Returns "A, B, C" for a list of matches, each made printable.
std::string matchList(const std::vector<std::string>& matches);

// Returns the reason for refusing several `matches` of one name: they are
// listed, with the advice to remove the one the game does not use.
std::string twoSpellings(const std::vector<std::string>& matches);

// The game's own two files, found once for the whole run.
struct GameFiles {
  std::string config;   // the configuration's name in the game folder
  std::string players;  // the player file's name in the game folder
  bool players_exist;   // false: a run creates `players` empty
};

// Finds the configuration and the player file in `folder` (the game's,
// the current one, whose absolute path is `folder_shown`) as DOS finds them. A
// missing player file gets the case of the configuration's name:
// PLAYER.DAT beside QUORL.CNF, player.dat beside quorl.cnf, so that the
// file the game makes later is the same file. Throws FileError when the
// configuration is not there (unless `need_config` is false; `config` is
// then ""), or when two names of either file differ only by case.
GameFiles findGameFiles(const Folder& folder, const std::string& folder_shown,
                        bool need_config = true);

}  // namespace quorl

#endif  // QUORL_DATA_GAME_FILE_H_
