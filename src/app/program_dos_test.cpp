// End-to-end runs on a DOS game's own folder: upper-case files, DOS paths in
// items 13 and 14, drives given with --drive, runs as root, --check and the
// option errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "os/accounts.h"
#include "os/testing/fixtures.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::playerRecord;
using testing::readFile;
using testing::runProgram;
using testing::snapshot;
using testing::TempDir;
using testing::threePlayers;
using testing::treeOf;
using testing::writeFile;

// A drive C: folder holding BBS\Text and the game in DOORS\QUORL, its
// configuration written by DOS: CR LF, upper case, a Ctrl-Z at the end.
class DosGame : public ::testing::Test {
 protected:
  // Builds a DOS-style tree: a drive folder holding BBS/Text, the game in DOORS/QUORL, and a
  // configuration whose items 13 and 14 name the two bulletins.
  DosGame() {
    fs::create_directories(drive_ + "/BBS/Text");
    fs::create_directories(game_);
    std::string config;
    // Items 1 to 12 are filler, so the bulletin paths fall on items 13 and 14, which the error in
    // WithoutItsDriveNothingIsCreated names by number.
    for (int i = 1; i <= 12; ++i)
      config += "SETTING" + std::to_string(i) + "\r\n";
    // Item 13 has a drive letter and upper case where the folder on disk is BBS/Text, so a match
    // has to ignore case; item 14 has no drive, is lower case and ends in spaces. The Ctrl-Z comes
    // last, as DOS writes it.
    config += "C:\\BBS\\TEXT\\QUORL.TXT\r\n\\bbs\\text\\quorl.ans  \r\n\x1a";
    writeFile(game_ + "/QUORL.CNF", config);
    writeFile(game_ + "/PLAYER.DAT", threePlayers());
  }

  // Members are initialised in the order they are declared, so root_ must stay first: drive_,
  // game_ and drive_option_ are all built from it.
  TempDir root_;
  std::string drive_ = root_ / "c";
  std::string game_ = root_ / "c/DOORS/QUORL";
  std::string drive_option_ = "--drive C='" + drive_ + "'";
};

// Checks that DOS paths resolved through --drive give the same bytes as a plain run, in folders
// that already exist, with nothing else made.
TEST_F(DosGame, BulletinsLandWhereTheGameExpectsThem) {
  // The same players in a Linux-style folder give the reference bytes.
  const TempDir plain;
  writeFile(plain / "quorl.cnf", testing::configFor("m.txt", "c.ans"));
  writeFile(plain / "player.dat", threePlayers());
  ASSERT_EQ(runProgram(plain.path()).status, 0);

  // The run uses the shared fixture, so PLAYER.DAT and QUORL.CNF are found in upper case.
  const auto result = runProgram(game_, drive_option_);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The log names each bulletin as the configuration does, and where it
  // lies.
  EXPECT_NE(result.out.find("Now Writing C:\\BBS\\TEXT\\QUORL.TXT (" + drive_ +
                            "/BBS/Text/QUORL.TXT)\n"
                            "Now Writing \\bbs\\text\\quorl.ans (" +
                            drive_ + "/BBS/Text/quorl.ans)\n"),
            std::string::npos)
      << result.out;
  // Each bulletin keeps the case of its file name as written (QUORL.TXT, quorl.ans), while the
  // folders take the case found on disk (BBS/Text).
  EXPECT_EQ(readFile(drive_ + "/BBS/Text/QUORL.TXT"),
            readFile(plain / "m.txt"));
  EXPECT_EQ(readFile(drive_ + "/BBS/Text/quorl.ans"),
            readFile(plain / "c.ans"));
  // The whole tree shows no second, differently cased BBS or TEXT folder and no lower-case
  // player.dat beside PLAYER.DAT.
  EXPECT_EQ(treeOf(root_.path()),
            (std::set<std::string>{
                "c", "c/BBS", "c/BBS/Text", "c/BBS/Text/QUORL.TXT",
                "c/BBS/Text/quorl.ans", "c/DOORS", "c/DOORS/QUORL",
                "c/DOORS/QUORL/QUORL.CNF", "c/DOORS/QUORL/PLAYER.DAT"}));

  // The next run finds the files it made, in any case.
  const auto again = runProgram(game_, "--drive=c='" + drive_ + "'");
  // This run gives the drive as --drive=c, with the "=" form and a lower-case letter, and must
  // still resolve it.
  EXPECT_EQ(again.status, 0) << again.err;
  // Still two entries: the second run rewrote the files the first run made rather than adding
  // copies with other casing.
  EXPECT_EQ(testing::entriesOf(drive_ + "/BBS/Text").size(), 2u);
}

// DOSBox's own configuration gives the drives: its first mount of each,
// a quoted folder and options included; --drive wins over it, and --check
// tells each drive and where it came from.
TEST_F(DosGame, DosboxsConfigurationGivesTheDrives) {
  // A folder whose name holds a space, mounted below as the quoted relative name "my d"; the
  // expected report resolves it against the configuration's own folder.
  fs::create_directories(root_ / "my d");
  writeFile(root_ / "dosbox.conf",
            "[sdl]\r\nfullscreen=false\r\n[autoexec]\r\n"
            "mount c \"" +
                drive_ +
                "\" -t dir\r\n"
                "MOUNT D: \"my d\"\r\nmount c /not/this\r\nc:\r\n");
  const std::string conf = "--dosbox-conf " + root_ / "dosbox.conf";
  // The --check report gives each drive its folder and the file and line of the mount that
  // supplied it.
  const auto check = runProgram(game_, conf + " --check");
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("Drive C: " + drive_ + " (" +
                           root_ / "dosbox.conf, line 4)\n"
                                   "Drive D: " +
                           root_ / "my d (" + root_ / "dosbox.conf, line 5)\n"),
            std::string::npos)
      << check.out;
  const auto result = runProgram(game_, conf);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(testing::exists(drive_ + "/BBS/Text/QUORL.TXT"));

  // --drive replaces the configuration's D: mount, and the report names --drive as its source.
  const auto given = runProgram(game_, conf + " --drive D=/elsewhere --check");
  EXPECT_NE(given.out.find("Drive D: /elsewhere (--drive)\n"),
            std::string::npos)
      << given.out;

  // An imgmount supplies no folder, so empty.conf gives no drives at all; none.conf does not
  // exist. Both must fail with exit status 1 and an error that begins with the configuration's
  // path.
  writeFile(root_ / "empty.conf", "[autoexec]\r\nimgmount d x.iso\r\n");
  for (const std::string& name :
       {std::string("empty.conf"), std::string("none.conf")}) {
    SCOPED_TRACE(name);
    const auto failed =
        runProgram(game_, "--dosbox-conf " + root_ / name.c_str());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(
        failed.err.rfind("quorl-bulletin: " + root_ / name.c_str() + ": ", 0),
        0u)
        << failed.err;
  }
}

// PLAYER.DAT is removed so that a run which got far enough would create it; without --drive, item
// 13 cannot be placed, and the run must stop before writing anything.
TEST_F(DosGame, WithoutItsDriveNothingIsCreated) {
  fs::remove(game_ + "/PLAYER.DAT");
  const auto before = treeOf(root_.path());
  const auto result = runProgram(game_);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(
                "quorl-bulletin: QUORL.CNF: item 13 (C:\\BBS\\TEXT\\QUORL.TXT) "
                "is on drive C:, which has no folder; run with --drive "
                "C=FOLDER\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(treeOf(root_.path()), before);  // not even PLAYER.DAT
}

// The drive is given, but BBS is gone. The error uses the path as written (BBS/TEXT), since no
// folder on disk gives a case. Because the first missing folder lies right in the drive's folder,
// the hint questions the --drive value.
TEST_F(DosGame, AMissingFolderCreatesNothing) {
  fs::remove(game_ + "/PLAYER.DAT");
  fs::remove_all(drive_ + "/BBS");
  const auto before = treeOf(root_.path());
  const auto result = runProgram(game_, drive_option_);
  EXPECT_EQ(result.status, 1);
  // The first missing folder is named, and, lying right in the drive's
  // folder, points at --drive.
  EXPECT_EQ(result.err, "quorl-bulletin: C:\\BBS\\TEXT\\QUORL.TXT (" + drive_ +
                            "/BBS/TEXT/QUORL.TXT): cannot create: the folder " +
                            drive_ + "/BBS does not exist; is " + drive_ +
                            " the folder of drive C: (--drive C=" + drive_ +
                            ")?\n");
  EXPECT_EQ(treeOf(root_.path()), before);
}

TEST_F(DosGame, CheckReportsAndWritesNothing) {
  // The expected report begins with the account line, which reads root only under root.
  if (!runsAsRoot()) GTEST_SKIP() << "the report names root's account";
  fs::remove(game_ + "/PLAYER.DAT");
  const auto before = treeOf(root_.path());
  // With PLAYER.DAT missing, --check says a run would create it empty, yet the tree stays as it
  // was.
  const auto result = runProgram(game_, "--check " + drive_option_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      result.out,
      "Account: root (user 0, group 0)\n"
      "Configuration: QUORL.CNF\n"
      "Drive C: " +
          drive_ +
          " (--drive)\n"
          "Players: 0 read from PLAYER.DAT, which does not exist yet; a run "
          "creates it empty\n"
          "Monochrome bulletin: C:\\BBS\\TEXT\\QUORL.TXT would create " +
          drive_ + "/BBS/Text/QUORL.TXT\n" +
          "Colour bulletin: \\bbs\\text\\quorl.ans would create " + drive_ +
          "/BBS/Text/quorl.ans\n" + "A run would succeed.\n");
  EXPECT_EQ(treeOf(root_.path()), before);

  // Without --drive, --check fails in the same way a run does and still creates nothing.
  const auto failed = runProgram(game_, "--check");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("which has no folder"), std::string::npos);
  EXPECT_EQ(treeOf(root_.path()), before);
}

// With root running and no --user, the run switches to user 4321, group 4322, who own both the
// configuration and the folder.
TEST(Program, ARootRunActsAsTheFolderOwnerWithoutAnAccount) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root";
  const TempDir dir;
  writeFile(dir / "quorl.cnf", testing::configFor("new.txt", "old.ans"));
  writeFile(dir / "old.ans", "last night");
  // Mode 0644 lets others read old.ans; that is why the warning below costs user 5555 nothing once
  // ownership moves to 4321.
  testing::setPermissions(dir / "old.ans", 0644);
  testing::setOwner(dir / "quorl.cnf", 4321, 4322);
  testing::setOwner(dir.path(), 4321, 4322);
  testing::setOwner(dir / "old.ans", 5555, 5556);
  const auto check = runProgram(dir.path(), "--check");
  EXPECT_NE(check.out.find("Account: user 4321, group 4322, switched to from "
                           "root\n"),
            std::string::npos)
      << check.out << check.err;
  const auto result = runProgram(dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // User 4321 cannot give the new file to user 5555, who loses nothing:
  // others may read it.
  EXPECT_EQ(result.err,
            "quorl-bulletin: warning: player.dat did not exist; made it "
            "empty; the bulletins list no players\n"
            "quorl-bulletin: warning: old.ans: cannot keep the owner (user "
            "5555, group 5556); the new file belongs to user 4321, group "
            "4322\n");
  // Every file, whether new, replaced or created empty, ends up with the switched-to account's
  // user and group.
  for (const char* name : {"player.dat", "new.txt", "old.ans"}) {
    const FileInfo info = testing::infoOf(dir / name);
    EXPECT_EQ(info.user, 4321u) << name;
    EXPECT_EQ(info.group, 4322u) << name;
  }
}

// Each case gets a fresh folder holding an existing bulletin, m.txt, so the snapshot can prove
// that a usage error writes and changes nothing.
TEST(Program, OptionsGivenWronglyExitTwoAndTouchNothing) {
  struct Case {
    const char* args;
    const char* message;
  };
  // "5 --dry-run" shows that an ignored word does not stop later options from being checked. "-"
  // is refused because every argument that starts with '-' is treated as an option. "C=/a" and
  // "c=/b" count as the same drive.
  const Case cases[] = {
      {"--drive", "--drive needs LETTER=FOLDER, such as C=/srv/dos/c"},
      {"--drive C", "--drive C: expected LETTER=FOLDER, such as C=/srv/dos/c"},
      {"--drive=C", "--drive C: expected LETTER=FOLDER, such as C=/srv/dos/c"},
      {"--drive C=",
       "--drive C=: expected LETTER=FOLDER, such as C=/srv/dos/c"},
      {"--drive 1=/x", "--drive 1=/x: the drive letter must be one of A to Z"},
      {"--drive CD=/x",
       "--drive CD=/x: the drive letter must be one of A to Z"},
      // A byte that is no UTF-8 is printed as "?".
      {"--drive \xc4=/x",
       "--drive ?=/x: the drive letter must be one of A to Z"},
      {"--drive C=/a --drive c=/b", "--drive c=/b: drive c: is given twice"},
      {"--json", "--json needs a FILE"},
      {"--html=", "--html needs a FILE"},
      {"--json --check",
       "--json --check: a FILE may not start with '-'; write ./--check for a "
       "file of that name"},
      {"--html -x.html",
       "--html -x.html: a FILE may not start with '-'; write ./-x.html for a "
       "file of that name"},
      {"-C", "-C needs a folder DIR"},
      {"--directory=-d",
       "--directory -d: a folder DIR may not start with '-'; write ./-d for a "
       "file of that name"},
      {"--user", "--user needs a user NAME"},
      {"--dry-run", "unknown option --dry-run"},
      {"5 --dry-run", "unknown option --dry-run"},
      {"-1", "unknown option -1"},
      {"-", "unknown option -"},
      {"--check --show", "--check and --show do not go together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const TempDir dir;
    writeFile(dir / "quorl.cnf", testing::configFor("m.txt", "c.ans"));
    writeFile(dir / "player.dat", threePlayers());
    writeFile(dir / "m.txt", "last night");
    const auto before = snapshot(dir.path());
    const auto result = runProgram(dir.path(), c.args);
    // Usage errors exit with 2, unlike the status 1 of a failed run. They print to standard error
    // only, and add the pointer to --help.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, std::string("quorl-bulletin: ") + c.message +
                              "; see 'quorl-bulletin --help'\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

// The cases run in order on one folder, so each successful run rewrites the same bulletins.
TEST(Program, RunsOnTheGameThatDashCNames) {
  const TempDir top;
  fs::create_directories(top / "games/QUORL");
  writeFile(top / "games/QUORL/QUORL.CNF",
            testing::configFor("QUORL.TXT", "quorl.ans"));
  writeFile(top / "games/QUORL/PLAYER.DAT", threePlayers());
  writeFile(top / "games/QUORL/QUORL.ANS", "made by DOS");
  struct Case {
    const char* args;
    int status;
    std::string err;
  };
  // A trailing word such as "7" is warned about and ignored. A missing -C folder, or no
  // configuration in the current folder, fails with status 1.
  const Case cases[] = {
      {"-C games/QUORL", 0, ""},
      {"--directory games/QUORL 7", 0,
       "quorl-bulletin: warning: ignoring argument \"7\"; see "
       "'quorl-bulletin --help'\n"},
      {"--directory=games/QUORL", 0, ""},
      {"-Cgames/QUORL", 0, ""},
      {"-C games/NONE", 1,
       "quorl-bulletin: games/NONE: cannot change to this folder: the folder " +
           top.path() + "/games/NONE does not exist\n"},
      {"", 1,
       "quorl-bulletin: quorl.cnf: not found in " + top.path() +
           " (in any case); run in the game's folder, or name it with -C\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = runProgram(top.path(), c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
  // The bare item found DOS's file; nothing new was made beside it.
  EXPECT_EQ(testing::entriesOf(top / "games/QUORL"),
            (std::set<std::string>{"QUORL.CNF", "PLAYER.DAT", "QUORL.TXT",
                                   "QUORL.ANS"}));
  // The bulletin text has replaced "made by DOS".
  EXPECT_NE(readFile(top / "games/QUORL/QUORL.ANS").find("TOP 5"),
            std::string::npos);
  // Nothing was written to the folder the program started in; every output went to the folder
  // named by -C.
  EXPECT_EQ(testing::entriesOf(top.path()), std::set<std::string>{"games"});
}

// Both a run and --check must refuse PLAYER.DAT and player.dat side by side, rather than pick one,
// and leave both untouched.
TEST(Program, TwoSpellingsOfAGameFileTouchNothing) {
  for (const char* args : {"", "--check"}) {
    SCOPED_TRACE(args);
    const TempDir dir;
    writeFile(dir / "QUORL.CNF", testing::configFor("M.TXT", "C.ANS"));
    writeFile(dir / "PLAYER.DAT", threePlayers());
    writeFile(dir / "player.dat", "");  // an empty one beside the game's
    const auto before = snapshot(dir.path());
    const auto result = runProgram(dir.path(), args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "quorl-bulletin: player.dat: names that differ only by case: "
              "PLAYER.DAT, player.dat; DOS sees only one of them, so remove "
              "the one the game does not use\n");
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace quorl
