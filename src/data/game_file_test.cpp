#include "data/game_file.h"

#include <gtest/gtest.h>

#include "app/test_support.h"
#include "data/file_error.h"

namespace quorl {
namespace {

TEST(CaseInsensitiveMatches, MatchesAsciiCaseOnly) {
  const std::vector<std::string> entries = {
      "QUORL.CNF",     "quorl.cnf", "Quorl.Cnf",
      "quorl.cnf.bak", "quorl.cn",  "PLAYER.DAT",
      "qu\xd6rl.cnf",  ".",         ".."};
  EXPECT_EQ(caseInsensitiveMatches("quorl.cnf", entries),
            (std::vector<std::string>{"QUORL.CNF", "Quorl.Cnf", "quorl.cnf"}));
  EXPECT_EQ(caseInsensitiveMatches("player.dat", entries),
            (std::vector<std::string>{"PLAYER.DAT"}));
  EXPECT_TRUE(caseInsensitiveMatches("other", entries).empty());
}

TEST(FindGameFile, PrefersTheExactNameThenOneCaseVariant) {
  const testing::TempDir dir;
  const testing::CurrentDir here(dir.path());
  EXPECT_EQ(findGameFile("player.dat"), std::nullopt);

  testing::writeFile(dir / "PLAYER.DAT", "");
  EXPECT_EQ(findGameFile("player.dat"), "PLAYER.DAT");

  testing::writeFile(dir / "Player.Dat", "");
  try {
    findGameFile("player.dat");
    FAIL() << "no error for two case variants";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), "player.dat");
    EXPECT_NE(error.reason().find("PLAYER.DAT, Player.Dat"), std::string::npos)
        << error.reason();
  }

  testing::writeFile(dir / "player.dat", "");
  EXPECT_EQ(findGameFile("player.dat"), "player.dat");
}

}  // namespace
}  // namespace quorl
