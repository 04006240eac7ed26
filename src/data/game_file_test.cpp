/*
 * Tests case-insensitive name matching against real temporary folders. DosListings::matches must
 * return every spelling of a name in any ASCII case and nothing else. findGameFiles must find both
 * game files in their stored case, spell a missing player file after the configuration, or throw
 * the expected FileError. Cases that need two spellings of one name are skipped where the file
 * system cannot hold both.
 */
#include "data/game_file.h"

#include <gtest/gtest.h>

#include "os/file_error.h"
#include "os/file_system.h"
#include "os/testing/fixtures.h"
#include "data/dos_path.h"
#include "os/trusted_path.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

TEST(DosMatches, MatchesAsciiCaseOnly) {
  const testing::TempDir dir;
  // Where the file system folds names itself (Windows), the three
  // spellings are one file.
  const bool folds = testing::foldsCase(dir.path()) == 1;
  std::vector<std::string> spellings = {"QUORL.CNF"};
  if (!folds) spellings = {"QUORL.CNF", "Quorl.Cnf", "quorl.cnf"};
  for (const std::string& name : spellings) testing::writeFile(dir / name, "");
  for (const char* name :
       {"quorl.cnf.bak", "quorl.cn", "PLAYER.DAT", "qu\xd6rl.cnf"}) {
    testing::writeFile(dir / name, "");
  }
  const TrustedPath folder =
      walkTrusted(dir.path() + "/", dir.path(), "cannot open",
                  Purpose::kBelieve);
  DosListings listings;
  // The result must equal `spellings` in exactly that order, which checks order as well as
  // membership; the near-miss names written above must match nothing.
  EXPECT_EQ(listings.matches(folder, dir.path(), "quorl.cnf"), spellings);
  EXPECT_EQ(listings.matches(folder, dir.path(), "player.dat"),
            (std::vector<std::string>{"PLAYER.DAT"}));
  // A name with no entry in any case gives an empty list, not an error.
  EXPECT_TRUE(listings.matches(folder, dir.path(), "other").empty());
}

TEST(FindGameFiles, FindsBothFilesInTheGamesCaseOrRefusesTwoSpellings) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // in the game folder
    const char* config;              // expected, or "" for an error
    const char* players;
    bool players_exist;
    const char* error;  // expected what(), when `config` is ""
  };
  const Case cases[] = {
      {"lower case",
       {"quorl.cnf", "player.dat"},
       "quorl.cnf",
       "player.dat",
       true,
       ""},
      {"made by DOS",
       {"QUORL.CNF", "PLAYER.DAT"},
       "QUORL.CNF",
       "PLAYER.DAT",
       true,
       ""},
      {"mixed",
       {"Quorl.Cnf", "player.DAT"},
       "Quorl.Cnf",
       "player.DAT",
       true,
       ""},
      {"no player file beside QUORL.CNF",
       {"QUORL.CNF"},
       "QUORL.CNF",
       "PLAYER.DAT",
       false,
       ""},
      {"no player file beside quorl.cnf",
       {"quorl.cnf"},
       "quorl.cnf",
       "player.dat",
       false,
       ""},
      {"no player file beside Quorl.cnf",
       {"Quorl.cnf"},
       "Quorl.cnf",
       "player.dat",
       false,
       ""},
      {"near misses are not the files",
       {"quorl.cnf.bak", "quorl.cn"},
       "",
       "",
       false,
       "quorl.cnf: not found in /game (in any case); run in the game's "
       "folder, or name it with -C"},
      {"two player files, one exact",
       {"quorl.cnf", "player.dat", "PLAYER.DAT"},
       "",
       "",
       false,
       "player.dat: names that differ only by case: PLAYER.DAT, player.dat; "
       "DOS sees only one of them, so remove the one the game does not use"},
      {"two configurations, neither exact",
       {"QUORL.CNF", "Quorl.cnf"},
       "",
       "",
       false,
       "quorl.cnf: names that differ only by case: QUORL.CNF, Quorl.cnf; DOS "
       "sees only one of them, so remove the one the game does not use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    // findGameFiles reads the folder opened by openCurrentFolder, so each case runs inside its own
    // temporary folder; "/game" is only the path shown in messages, which is why it appears in the
    // expected errors.
    const testing::CurrentDir here(dir.path());
    for (const char* file : c.files) testing::writeFile(dir / file, "");
    // Two spellings of one name cannot both be made where the file system
    // ignores case (Windows): nothing to test there.
    if (testing::entriesOf(dir.path()).size() < c.files.size()) continue;
    // A case expecting success fails if anything throws, since what() is then compared with the
    // empty error. A case expecting an error fails if nothing throws, since its expected config ""
    // differs from the name found.
    try {
      Folder folder;
      ASSERT_TRUE(openCurrentFolder(folder).ok());
      const GameFiles files = findGameFiles(folder, "/game");
      EXPECT_EQ(files.config, c.config);
      EXPECT_EQ(files.players, c.players);
      EXPECT_EQ(files.players_exist, c.players_exist);
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace quorl
