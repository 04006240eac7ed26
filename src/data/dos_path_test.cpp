#include "data/dos_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "os/file_error.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(IsDosPath, DriveLettersAndBackslashes) {
  struct Case {
    const char* path;
    bool dos;
  };
  const Case cases[] = {
      {"C:\\BBS\\Q.ANS", true}, {"c:q.ans", true},
      {"TEXT\\Q.ANS", true},    {"\\Q.ANS", true},
      {"bulletin.txt", false},  {"/srv/bbs/q.txt", false},
      {"1:q.txt", false},       {"CC:q.txt", false},
      {"text/q.txt", false},    {":q", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isDosPath(c.path), c.dos) << c.path;
}

// A DOS drive folder with mixed-case names, the game folder inside it.
class ResolveBulletinPath : public ::testing::Test {
 protected:
  ResolveBulletinPath() {
    fs::create_directories(root_ / "c/BBS/Text");
    fs::create_directories(root_ / "c/DOORS/QUORL/Bull");
    fs::create_directories(root_ / "c/Twin/Ab");
    fs::create_directories(root_ / "c/Twin/aB");
    fs::create_directories(root_ / "d");
    testing::writeFile(root_ / "c/BBS/Text/Quorl.Ans", "old");
    // Last night's bulletins, made by DOS, and a name in two spellings.
    testing::writeFile(root_ / "c/DOORS/QUORL/QUORL.ASC", "old");
    testing::writeFile(root_ / "c/DOORS/QUORL/TWO.TXT", "");
    testing::writeFile(root_ / "c/DOORS/QUORL/two.txt", "");
    drives_.set('C', root_ / "c");
    drives_.set('d', root_ / "d");
  }

  TempDir root_;
  DriveMap drives_;
};

TEST_F(ResolveBulletinPath, ResolvesAsTheGameWould) {
  const testing::CurrentDir here(root_ / "c/DOORS/QUORL");
  const std::string c = root_ / "c";
  struct Case {
    const char* text;
    std::string path;
  };
  const Case cases[] = {
      {"C:\\BBS\\TEXT\\QUORL.ANS", c + "/BBS/Text/Quorl.Ans"},
      {"c:\\bbs\\text\\quorl.ans", c + "/BBS/Text/Quorl.Ans"},
      {"C:/BBS/TEXT/NEW.TXT", c + "/BBS/Text/NEW.TXT"},  // created as written
      {"C:\\BBS\\\\TEXT\\.\\QUORL.ANS", c + "/BBS/Text/Quorl.Ans"},
      {"C:\\..\\..\\BBS\\TEXT\\QUORL.ANS", c + "/BBS/Text/Quorl.Ans"},
      {"C:\\NONE\\X.TXT", c + "/NONE/X.TXT"},
      {"BULL\\TOP.TXT", "Bull/TOP.TXT"},  // relative, with a backslash
      {"..\\..\\BBS\\TEXT\\QUORL.ANS", "../../BBS/Text/Quorl.Ans"},
      // DOS stops at the drive's root, two folders up from the game's.
      {"..\\..\\..\\..\\ESCAPE.TXT", "../../ESCAPE.TXT"},
      {"C:..\\..\\..\\..\\X", "../../X"},
      {"BULL\\..\\..\\..\\..\\X", "../../X"},
      {"\\BBS\\TEXT\\QUORL.ANS", c + "/BBS/Text/Quorl.Ans"},  // game's drive
      {"C:BULL\\TOP.TXT", "Bull/TOP.TXT"},  // drive C's current folder
      {"D:TOP.TXT", root_ / "d/TOP.TXT"},   // another drive: its root
      {"bulletin.txt", "bulletin.txt"},     // new: as the item writes it
      {"quorl.asc", "QUORL.ASC"},           // a bare name beside DOS's file
      {"bull/top.txt", "Bull/top.txt"},     // a folder in another case
      {"BULL/../quorl.asc", "QUORL.ASC"},
      {"/srv/x/BULL.TXT", "/srv/x/BULL.TXT"},  // absolute: exactly as written
      // DOS's device NUL, in any folder, with any extension: discarded.
      {"NUL", "/dev/null"},
      {"C:\\BBS\\nul.ans", "/dev/null"},
      {"NUL:", "/dev/null"},
      {"C:\\BBS\\NUL.TXT:", "/dev/null"},
      {"NULL.TXT", "NULL.TXT"},
      {"CONSOLE.TXT", "CONSOLE.TXT"},
      // Absolute, in the wrong case: never matched.
      {"ABS", root_ / "c/bbs/text/quorl.ans"},
  };
  for (const Case& k : cases) {
    const std::string text =
        std::string(k.text) == "ABS" ? k.path : std::string(k.text);
    SCOPED_TRACE(text);
    try {
      const BulletinPath resolved =
          resolveBulletinPath(text, 13, drives_, "quorl.cnf");
      EXPECT_EQ(resolved.path, k.path);
      EXPECT_EQ(resolved.as_read, text);
      const bool differs = resolved.path != text;
      EXPECT_EQ(resolved.shown, differs ? text + " (" + k.path + ")" : text);
    } catch (const FileError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST_F(ResolveBulletinPath, RefusesWhatCannotBeResolved) {
  struct Case {
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"E:\\BBS\\TEXT\\QUORL.TXT",
       "quorl.cnf: item 13 (E:\\BBS\\TEXT\\QUORL.TXT) is on drive E:, which "
       "has no folder; run with --drive E=FOLDER"},
      {"e:q.txt",
       "quorl.cnf: item 13 (e:q.txt) is on drive E:, which has no folder; run "
       "with --drive E=FOLDER"},
      {"C:\\TWIN\\AB\\Q.TXT",
       "quorl.cnf: item 13 (C:\\TWIN\\AB\\Q.TXT): in " + (root_ / "c/Twin") +
           ", names that differ only by case: Ab, aB; DOS sees only one of "
           "them, so remove the one the game does not use"},
      {"C:\\DOORS\\QUORL\\two.txt",  // even with an exact match
       "quorl.cnf: item 13 (C:\\DOORS\\QUORL\\two.txt): in " +
           (root_ / "c/DOORS/QUORL") +
           ", names that differ only by case: TWO.TXT, two.txt; DOS sees "
           "only one of them, so remove the one the game does not use"},
      {"C:\\", "quorl.cnf: item 13 (C:\\) names a folder, not a file"},
      // DOS's other devices are no files.
      {"CON", "quorl.cnf: item 13 (CON) names DOS's device CON, not a file; "
              "name a file for the bulletin, or NUL to discard it"},
      {"C:\\BBS\\aux.ans", "quorl.cnf: item 13 (C:\\BBS\\aux.ans) names "
                           "DOS's device AUX, not a file; name a file for the "
                           "bulletin, or NUL to discard it"},
      {"prn:", "quorl.cnf: item 13 (prn:) names DOS's device PRN, not a "
               "file; name a file for the bulletin, or NUL to discard it"},
      {"COM1.TXT", "quorl.cnf: item 13 (COM1.TXT) names DOS's device COM1, "
                   "not a file; name a file for the bulletin, or NUL to "
                   "discard it"},
      {"clock$", "quorl.cnf: item 13 (clock$) names DOS's device CLOCK$, not "
                 "a file; name a file for the bulletin, or NUL to discard it"},
      {"\\BBS\\Q.TXT",
       "quorl.cnf: item 13 (\\BBS\\Q.TXT) starts at the root of the game's "
       "drive, but no --drive folder holds the game folder; run with --drive "
       "LETTER=FOLDER"},
  };
  const TempDir elsewhere;  // a game folder on no mapped drive
  const testing::CurrentDir here(elsewhere.path());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const std::string prefix = "quorl.cnf: ";
    ASSERT_EQ(k.message.rfind(prefix, 0), 0u);
    EXPECT_TRUE(testing::throwsFileError(
        [&] { resolveBulletinPath(k.text, 13, drives_, "quorl.cnf"); },
        "quorl.cnf", k.message.substr(prefix.size())));
  }
}

}  // namespace
// Each name is matched in the folder reached so far, which stays open: the
// time grows with the item's length, never with its square or cube (an
// item of 2,000 folders took seconds when each part rebuilt the folder).
TEST_F(ResolveBulletinPath, TakesTimeInProportionToTheItem) {
  const testing::CurrentDir here(root_ / "c/DOORS/QUORL");
  fs::create_directories(root_ / "c/DOORS/QUORL/x/x/x");
  std::string item;
  for (int i = 0; i < 2000; ++i) item += "x\\";
  item += "f";
  const auto start = std::chrono::steady_clock::now();
  const BulletinPath resolved =
      resolveBulletinPath(item, 13, drives_, "quorl.cnf");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(resolved.path.size(), item.size());
  EXPECT_LT(took, std::chrono::milliseconds(500));
}

}  // namespace quorl
