/*
 * Looks up the game's configuration and player file by name in any ASCII case, as DOS would, and
 * refuses names that differ only by case. findGameFiles lists the folder once, keeping only
 * entries equal to either name ignoring case. findOne then picks each file's single spelling, or
 * throws with the message that twoSpellings builds from matchList. A missing player file is given
 * a spelling that follows the configuration's.
 */
#include "data/game_file.h"

#include <algorithm>

#include "os/file_error.h"
#include "os/file_system.h"
#include "text/ascii_case.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

bool hasLowerCase(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

// Returns the one of `entries` matching `name`, "" when none does. Throws
// FileError naming `name` when several do.
std::string findOne(const std::vector<std::string>& entries,
                    const std::string& name) {
  std::vector<std::string> matches;
  for (const std::string& entry : entries) {
    if (equalIgnoringCase(entry, name)) matches.push_back(entry);
  }
  // The FileError names the searched lower-case constant, not any of the spellings found.
  if (matches.size() > 1) throw FileError(name, twoSpellings(matches));
  return matches.empty() ? "" : matches.front();
}

}  // namespace

std::string matchList(const std::vector<std::string>& matches) {
  std::string list;
  for (const std::string& match : matches) {
    if (!list.empty()) list += ", ";
    list += printableText(match);
  }
  return list;
}

std::string twoSpellings(const std::vector<std::string>& matches) {
  return "names that differ only by case: " + matchList(matches) +
         "; DOS sees only one of them, so remove the one the game does not "
         "use";
}

GameFiles findGameFiles(const Folder& folder, const std::string& folder_shown,
                        bool need_config) {
  // Only the names of the two files are kept, whatever the folder holds.
  const std::vector<std::string> entries =
      folderEntries(folder, folder_shown, [](std::string_view entry) {
        return equalIgnoringCase(entry, kConfigFileName) ||
               equalIgnoringCase(entry, kPlayerFileName);
      });
  GameFiles files;
  files.config = findOne(entries, kConfigFileName);
  if (files.config.empty() && need_config) {
    throw FileError(kConfigFileName,
                    "not found in " + folder_shown +
                        " (in any case); run in the game's folder, or name "
                        "it with -C");
  }
  files.players = findOne(entries, kPlayerFileName);
  files.players_exist = !files.players.empty();
  if (!files.players_exist) {
    files.players = kPlayerFileName;
    // Upper case is used only when the configuration name has no lower-case ASCII letter:
    // QUORL.CNF gives PLAYER.DAT, Quorl.cnf gives player.dat. With no configuration (need_config
    // false) the name stays player.dat.
    if (!files.config.empty() && !hasLowerCase(files.config)) {
      std::transform(files.players.begin(), files.players.end(),
                     files.players.begin(), upperAscii);
    }
  }
  return files;
}

}  // namespace quorl
