// End-to-end runs of the built program in temporary game folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "os/testing/fixtures.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::exists;
using testing::playerRecord;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

using testing::entriesOf;
using testing::kGameFiles;
using testing::kOldColour;
using testing::kOldMono;
using testing::makeGame;
using testing::sp;
using testing::threePlayers;

// A whole run in a game folder. Standard output is not a terminal here, so the program writes a
// log, and the regex below expects "2 replaced", which means makeGame has already put both
// bulletins in the folder.
TEST(Program, CompleteRunWritesBothBulletinsAndAPlainLog) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "colour.ans");
  const auto result = runProgram(dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // An empty standard error also means the run gave no warning.
  EXPECT_EQ(result.err, "");
  // Standard output is a file here: a log's lines, no escape byte.
  const std::regex log(
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4} "
      "quorl-bulletin 1\\.[0-9.]+\\S* in " +
      dir.path() +
      " as [^\n]+\n"
      "Now Writing mono.txt\n"
      "Now Writing colour.ans\n"
      "Done: 3 players read; 2 replaced, 0 created; \\d+\\.\\d\\d seconds\n");
  // regex_match must cover the whole output, so any extra log line fails the test, as does an
  // escape byte, since no pattern allows one.
  EXPECT_TRUE(std::regex_match(result.out, log)) << result.out;

  const std::string mono = readFile(dir / "mono.txt");
  const std::string colour = readFile(dir / "colour.ans");
  // Clear-screen and cursor-home, each followed by CR LF: 4 + 2 + 3 + 2 bytes, which gives the 11
  // taken here.
  EXPECT_EQ(mono.substr(0, 11), "\x1b[2J\r\n\x1b[H\r\n");
  // Bob heads the list with 7. The line is indented 16 spaces, and the name is padded so that 3
  // letters plus 27 spaces fill its field.
  EXPECT_NE(mono.find(sp(16) + " 1  Bob" + sp(27) + "         7\r\n"),
            std::string::npos);
  EXPECT_NE(colour.find("\x1b[0;36mCy"), std::string::npos);
  // The same set of entries as before the run means no temporary or lock file was left behind.
  EXPECT_EQ(entriesOf(dir.path()), kGameFiles);
}

TEST(Program, OnATerminalDrawsTheProgressScreen) {
  const std::string banner =
      sp(20) + "Q U O R L   B u l l e t i n   M a k e r" + sp(21) + "\n\n";
  const std::string credit =
      "  quorl-bulletin  *  ranks the players of Quorl and writes the board "
      "bulletins  \n\n";
  const std::string sorting =
      sp(25) + "S O R T I N G   P L A Y E R S" + sp(26) + "\n";
  const std::string writing = "Now Writing m.txt\nNow Writing c.ans\n";
  const std::string esc = "\x1b[";
  // The colour screen in order: clear, home, row 4 column 22, then the banner in cyan on light red
  // (palette 3 on 12), the credit in brown on black, the heading in bright white on blue, then row
  // 13 and the writing lines in bright white on black, with a closing reset.
  const std::string colour = esc + "2J" + esc + "H" + esc + "4;22H" + esc +
                             "0;36;101m" + banner + esc + "0;33;40m" + credit +
                             esc + "0;97;44m" + sorting + esc + "0;37;40m" +
                             esc + "13;1H" + esc + "0;97;40m" + writing + esc +
                             "0;37;40m" + esc + "0;37;40m" + esc + "0m";
  struct Case {
    const char* environment;
    // The program ends a terminal's lines in CR LF, and the script strips each CR, so these
    // strings hold bare LF.
    std::string screen;  // with every CR taken out
  };
  // NO_COLOR=1 keeps the clears and cursor moves but drops every SGR. TERM=dumb leaves only the
  // lines.
  const Case cases[] = {
      {"TERM=xterm", colour},
      {"TERM=xterm NO_COLOR=", colour},  // empty counts as unset
      {"TERM=xterm NO_COLOR=1", esc + "2J" + esc + "H" + esc + "4;22H" +
                                    banner + credit + sorting + esc + "13;1H" +
                                    writing},
      {"TERM=dumb", banner + credit + sorting + writing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.environment);
    const TempDir dir;
    makeGame(dir.path(), "m.txt", "c.ans");
    // script(1) gives the program a terminal and copies what it shows.
    const int status = testing::runScript(
        dir.path(), std::string("export ") + k.environment +
                        "\nscript -qec \"$PROGRAM\" /dev/null >screen.raw "
                        "2>&1\ntr -d '\\r' <screen.raw >screen.txt\n");
    // An ASSERT here ends the whole test, because without the script the screen file would be
    // missing or partial.
    ASSERT_EQ(status, 0);
    const std::string screen = readFile(dir / "screen.txt");
    EXPECT_EQ(screen, k.screen);
  }
}

// Each case must exit with 1, name its file, leave the old bulletins byte for byte and leave no
// other file behind.
TEST(Program, FailuresNameTheFileAndKeepLastNightsBulletins) {
  const std::string c = testing::configFor("mono.txt", "colour.ans");
  // The configuration cut where item 13 begins: its first twelve items only.
  const std::string twelve = c.substr(0, c.find("mono.txt"));
  struct Case {
    const char* name;
    std::string config;  // empty: no quorl.cnf at all
    std::string player_dat;
    std::string message;  // the whole of standard error
    // The first three cases write no player.dat, and their expected entries list none. They must
    // therefore fail before the program would make an empty one.
    bool creates_player_dat;
  };
  const Case cases[] = {
      {"missing configuration", "", threePlayers(),
       "quorl-bulletin: quorl.cnf: not found in FOLDER (in any case); run in "
       "the game's folder, or name it with -C\n",
       false},
      {"thirteen items", twelve + "mono.txt\r\n", threePlayers(),
       "quorl-bulletin: quorl.cnf: holds only 13 items; items 13 and 14 must "
       "give the bulletin paths\n",
       false},
      {"NUL in a path",
       twelve + "mono.txt\r\ncol" + std::string(1, '\0') + "x\r\n",
       threePlayers(),
       "quorl-bulletin: quorl.cnf: item 14, the colour bulletin path, holds a "
       "NUL byte\n",
       false},
      {"missing parent folder", twelve + "mono.txt\r\nnone/colour.ans\r\n",
       threePlayers(),
       "quorl-bulletin: none/colour.ans: cannot create: the folder "
       "FOLDER/none does not exist\n",
       true},
      {"parent is a file", twelve + "player.dat/m.txt\r\ncolour.ans\r\n",
       threePlayers(),
       "quorl-bulletin: player.dat/m.txt: cannot create: Not a directory\n",
       true},
      {"100,000-byte path", twelve + "mono.txt\r\n" + std::string(100'000, 'x'),
       threePlayers(),
       "quorl-bulletin: quorl.cnf: item 14 is 100000 bytes long, longer "
       "than any path the system takes (4095)\n",
       true},
      {"a device", twelve + "mono.txt\r\n/dev/full\r\n", threePlayers(),
       "quorl-bulletin: /dev/full: is a device, which the game's "
       "configuration may not write to; name a file, or /dev/null to discard "
       "the bulletin\n",
       true},
      {"a descriptor of the run", twelve + "mono.txt\r\n/dev/fd/2\r\n",
       threePlayers(),
       "quorl-bulletin: /dev/fd/2: names a descriptor of the run, which the "
       "game's configuration may not write to; name a file, or /dev/null to "
       "discard the bulletin\n",
       true},
      {"the lock file", twelve + "mono.txt\r\n.QUORL-BULLETIN.LOCK\r\n",
       threePlayers(),
       "quorl-bulletin: .QUORL-BULLETIN.LOCK: is named as this program's own "
       "lock or temporary files; refusing to write over it\n",
       true},
      {"a temporary file", twelve + "mono.txt\r\n.mono.txt.quorl-Ab12Cd\r\n",
       threePlayers(),
       "quorl-bulletin: .mono.txt.quorl-Ab12Cd: is named as this program's "
       "own lock or temporary files; refusing to write over it\n",
       true},
      {"too many players", c, std::string(32'768 * 110, '\0'),
       "quorl-bulletin: player.dat: holds 32768 records, more than the game's "
       "limit of 32767\n",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TempDir dir;
    writeFile(dir / "mono.txt", kOldMono);
    writeFile(dir / "colour.ans", kOldColour);
    if (!k.config.empty()) writeFile(dir / "quorl.cnf", k.config);
    if (k.creates_player_dat) writeFile(dir / "player.dat", k.player_dat);

    const auto result = runProgram(dir.path());
    EXPECT_EQ(result.status, 1);
    std::string message = k.message;
    // Only the first FOLDER is replaced, and each message holds at most one.
    if (message.find("FOLDER") != std::string::npos) {
      message.replace(message.find("FOLDER"), 6, dir.path());
    }
    EXPECT_EQ(result.err, message);
    EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
    EXPECT_EQ(readFile(dir / "colour.ans"), kOldColour);
    std::set<std::string> expected = {"mono.txt", "colour.ans"};
    if (!k.config.empty()) expected.insert("quorl.cnf");
    if (k.creates_player_dat) expected.insert("player.dat");
    // An exact set of entries, so no temporary file, lock or new player file may remain.
    EXPECT_EQ(entriesOf(dir.path()), expected);
  }
}

// Under a file size limit the monochrome bulletin's write fails, and the run must leave everything
// as it was.
TEST(Program, FileSizeLimitLeavesLastNightsBulletinsAndNothingElse) {
  struct Case {
    const char* name;
    const char* prefix;
    int status;
  };
  const Case cases[] = {
      // Either way the write fails with EFBIG and the run reports it: the
      // program ignores the signal that would end it without a word.
      {"SIGXFSZ ignored", "ulimit -f 2; trap '' XFSZ;", 1},
      {"SIGXFSZ at its default", "ulimit -f 2;", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const TempDir dir;
    makeGame(dir.path(), "mono.txt", "colour.ans");
    const auto result = runProgram(dir.path(), "", k.prefix);
    EXPECT_EQ(result.status, k.status) << result.err;
    // Both cases expect status 1, so the message check always runs.
    if (k.status == 1) {
      EXPECT_EQ(result.err,
                "quorl-bulletin: mono.txt: cannot write: File too large\n");
    }
    EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
    EXPECT_EQ(readFile(dir / "colour.ans"), kOldColour);
    EXPECT_EQ(entriesOf(dir.path()), kGameFiles);
  }
}

// A run killed by a signal while a temporary file exists must remove that file on its way out.
TEST(Program, TerminationSignalRemovesTheTemporaryFiles) {
  // SIGINT too, but a shell starts background jobs with it ignored, and an
  // ignored signal stays ignored.
  for (const char* signal_name : {"TERM", "HUP"}) {
    SCOPED_TRACE(signal_name);
    const TempDir dir;
    // The colour path is a FIFO whose reader does not read: the run waits
    // there, with the monochrome bulletin's temporary file already made.
    makeGame(dir.path(), "mono.txt", "pipe");
    // The colour bulletin's path becomes a FIFO, so the run blocks there after writing the
    // monochrome temporary file.
    testing::makeFifo(dir / "pipe", 0600);
    const int status = testing::runScript(
        dir.path(), testing::kFillPipe +
                        std::string("\"$PROGRAM\" >/dev/null 2>&1 &\n"
                                    "pid=$!\n") +
                        testing::waitForTempFileThen(std::string("kill -") +
                                                     signal_name + " $pid") +
                        "(sleep 10; kill -9 $pid) >/dev/null 2>&1 &\n"
                        "watchdog=$!\n"
                        "wait $pid; status=$?\n"
                        "kill $watchdog\n"
                        "exit $status\n");
    // The shell reports a death by signal as 128 plus its number. The watchdog's kill -9 would
    // also pass here, but it would leave the temporary file, and the entries check below would
    // catch it.
    EXPECT_GT(status, 128);
    EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
    std::set<std::string> expected = kGameFiles;
    // The FIFO is the only entry added to the game's files.
    expected.insert("pipe");
    EXPECT_EQ(entriesOf(dir.path()), expected);
  }
}

// The game's configuration may discard a bulletin (/dev/null, DOS's NUL);
// the command line may also name the run's own standard output, and a
// device, written in place.
TEST(Program, WritesADeviceOrPipeInPlace) {
  const TempDir dir;
  // Monochrome to /dev/null, and colour to a DOS path whose name NUL also ends up at /dev/null, as
  // the log line below shows.
  makeGame(dir.path(), "/dev/null", "C:\\BBS\\nul.ans");
  // Piping through cat keeps standard output a pipe rather than a terminal, so the run logs, and
  // /dev/stdout writes the JSON into that same pipe.
  const int status = testing::runScript(
      dir.path(),
      "\"$PROGRAM\" --drive C=. --json /dev/stdout 2>err.txt | cat "
      ">screen.txt\n");
  EXPECT_EQ(status, 0) << readFile(dir / "err.txt");
  const std::string screen = readFile(dir / "screen.txt");
  // The log's lines, then the JSON file through the same pipe.
  EXPECT_NE(screen.find("Now Writing C:\\BBS\\nul.ans (/dev/null)\n"),
            std::string::npos)
      << screen;
  // The JSON follows its own log line directly in the same stream.
  EXPECT_NE(screen.find("Now Writing /dev/stdout\n{"), std::string::npos)
      << screen;
  // /dev/null must still be a device and not a regular file written over it.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // The run discards both bulletins here, so mono.txt and colour.ans are makeGame's. The only
  // added entries are the shell's two redirects.
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"quorl.cnf", "player.dat", "mono.txt",
                                   "colour.ans", "err.txt", "screen.txt"}));

  // The JSON write fails for lack of space after the bulletins are in place, and the message says
  // which half succeeded.
  const auto full = runProgram(dir.path(), "--json /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "quorl-bulletin: /dev/full: cannot write: No space left on "
            "device; the bulletins were replaced, the web files were not\n");
}

TEST(Program, HelpAndVersionTouchNothing) {
  struct Case {
    const char* args;
    const char* out_start;
  };
  const Case cases[] = {
      {"--help", "Usage: quorl-bulletin"},
      {"-h", "Usage: quorl-bulletin"},
      {"--version", "quorl-bulletin 1."},
      {"extra --version", "quorl-bulletin 1."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    const TempDir dir;
    const auto result = runProgram(dir.path(), k.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(k.out_start, 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
    // TempDir starts empty and must stay so: no configuration is needed and nothing is created.
    EXPECT_TRUE(entriesOf(dir.path()).empty());
  }
}

TEST(Program, BareWordsAreIgnoredWithAWarning) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "colour.ans");
  // The second word carries an ESC byte, which the warning shows as "?".
  const auto result = runProgram(dir.path(), "now '1\033'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "quorl-bulletin: warning: ignoring argument \"now\"; see "
            "'quorl-bulletin --help'\n"
            "quorl-bulletin: warning: ignoring argument \"1?\"; see "
            "'quorl-bulletin --help'\n");
  // The warnings do not stop the run: the bulletin is rewritten.
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
}

TEST(Program, FindsUpperCaseGameFilesAndRefusesTwoCaseVariants) {
  const TempDir dir;
  // The configuration ends with a 0x1A byte, which the run must accept.
  writeFile(dir / "QUORL.CNF",
            testing::configFor("BULL1.TXT", "BULL2.ANS") + "\x1a");
  writeFile(dir / "PLAYER.DAT", threePlayers());
  auto result = runProgram(dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"QUORL.CNF", "PLAYER.DAT", "BULL1.TXT",
                                   "BULL2.ANS"}));
  EXPECT_NE(readFile(dir / "BULL1.TXT").find("Bob"), std::string::npos);

  // An empty second file whose name differs only by case makes the player file ambiguous, and the
  // run refuses it.
  writeFile(dir / "Player.Dat", "");
  result = runProgram(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quorl-bulletin: player.dat: names that differ only by case: "
            "PLAYER.DAT, Player.Dat; DOS sees only one of them, so remove the "
            "one the game does not use\n");
}

TEST(Program, RanksEveryPlayerPastFifty) {
  const TempDir dir;
  std::string players;
  for (int i = 1; i <= 60; ++i) {
    // Player i holds i * 10 in money, so P60 leads with 600.
    players += playerRecord("P" + std::to_string(i), {i * 10});
  }
  writeFile(dir / "quorl.cnf", testing::configFor("m.txt", "m.txt"));
  writeFile(dir / "player.dat", players);
  const auto result = runProgram(dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // Both items name one file: the colour bulletin is left there, whole.
  const std::string bulletin = readFile(dir / "m.txt");
  // P60 at the top proves that players past the fiftieth are ranked. Fifth place then goes to P56.
  EXPECT_NE(bulletin.find(sp(16) + "\x1b[1;34m 1  \x1b[0;36mP60" + sp(27) +
                          "\x1b[1;37m       600\r\n"),
            std::string::npos);
  EXPECT_NE(bulletin.find("\x1b[1;34m 5  \x1b[0;36mP56 "), std::string::npos);
  EXPECT_EQ(bulletin.find("P55 "), std::string::npos);
  EXPECT_EQ(bulletin.find("    Player                             Score"),
            std::string::npos);  // no monochrome line
}

TEST(Program, WritesTheWebFilesWithTheBulletins) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "colour.ans");
  fs::create_directory(dir / "www");
  // --check reports where each web file would go, and writes nothing.
  const auto check =
      runProgram(dir.path(), "--check --json s.json --html=www/s.html");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("JSON file: s.json would create " + dir.path() +
                           "/s.json\n"
                           "Web page: www/s.html would create " +
                           dir.path() + "/www/s.html\n"),
            std::string::npos)
      << check.out;
  // www stays empty after the check.
  EXPECT_EQ(entriesOf(dir / "www"), std::set<std::string>{});

  const auto result = runProgram(dir.path(), "--json s.json --html=www/s.html");
  EXPECT_EQ(result.status, 0) << result.err;
  // The JSON starts with the count of players read.
  EXPECT_EQ(readFile(dir / "s.json").rfind("{\n  \"players\": 3,\n", 0), 0u);
  EXPECT_NE(readFile(dir / "www/s.html").find("<td class=\"name\">Bob</td>"),
            std::string::npos);
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
}

// The board's bulletins are replaced first, together; then the web files,
// together. Web files that cannot be written, found before or after the
// bulletins were replaced, leave last night's web files and fail the run.
TEST(Program, TheBoardComesBeforeTheWebsite) {
  const TempDir dir;
  makeGame(dir.path());
  const std::string missing =
      "; the bulletins were replaced, the web files "
      "were not\n";
  // The check fails because the HTML folder is missing. It still reports that the bulletins would
  // be replaced first.
  const auto check =
      runProgram(dir.path(), "--check --json s.json --html nowhere/s.html");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("Colour bulletin: colour.ans would replace "),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("Web files: would not be written: nowhere/s.html: "
                           "cannot create: the folder " +
                           dir.path() +
                           "/nowhere does not exist\n"
                           "A run would replace the bulletins, then fail on "
                           "the web files.\n"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);

  // The real run replaces the bulletins and then fails. s.json is not made either, since the web
  // files are written together.
  const auto before =
      runProgram(dir.path(), "--json s.json --html nowhere/s.html");
  EXPECT_EQ(before.status, 1);
  EXPECT_EQ(before.err,
            "quorl-bulletin: nowhere/s.html: cannot create: the "
            "folder " +
                dir.path() + "/nowhere does not exist" + missing);
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
  EXPECT_FALSE(testing::exists(dir / "s.json"));

  fs::create_directory(dir / "www");
  writeFile(dir / "www/s.html", "last night's page");
  writeFile(dir / "mono.txt", kOldMono);
  // With /dev/full as the JSON target, the existing page must keep last night's text.
  const auto after =
      runProgram(dir.path(), "--json /dev/full --html www/s.html");
  EXPECT_EQ(after.status, 1);
  EXPECT_EQ(after.err,
            "quorl-bulletin: /dev/full: cannot write: No space left on device" +
                missing);
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);
  EXPECT_EQ(readFile(dir / "www/s.html"), "last night's page");
}

// A missing player file is made empty, as the game makes it, and said
// aloud, also under --quiet: the bulletins then list no one.
TEST(Program, AMissingPlayerFileIsSaidAloud) {
  const TempDir dir;
  writeFile(dir / "QUORL.CNF", testing::configFor("mono.txt", "colour.ans"));
  // --quiet silences standard output, yet the warning about the missing player file still goes to
  // standard error.
  const auto result = runProgram(dir.path(), "-q");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "quorl-bulletin: warning: PLAYER.DAT did not exist; made it empty; "
            "the bulletins list no players\n");
  // The missing file is created empty under the upper-case name.
  EXPECT_EQ(readFile(dir / "PLAYER.DAT"), "");
}

TEST(Program, ShowPrintsTheBulletinAndWritesNothing) {
  const TempDir dir;
  // The name's last byte, 0x82, is expected below as é in UTF-8.
  writeFile(dir / "player.dat", playerRecord("Caf\x82", {5}));
  // Where the run would fail for want of a configuration, so does --show.
  const auto nothing = runProgram(dir.path(), "--show");
  // Without quorl.cnf, --show fails as a run would, printing no bulletin.
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err.rfind("quorl-bulletin: quorl.cnf: not found in ", 0),
            0u)
      << nothing.err;

  writeFile(dir / "quorl.cnf", testing::configFor("mono.txt", "colour.ans"));
  const auto result = runProgram(dir.path(), "--show");
  EXPECT_EQ(result.status, 0) << result.err;
  // Not a terminal: the monochrome bulletin, in UTF-8.
  EXPECT_EQ(result.out.rfind("\x1b[2J\r\n\x1b[H\r\n", 0), 0u);
  // "Café" is 4 characters, so 26 spaces pad it to the same 30 columns as "Bob" plus 27.
  EXPECT_NE(
      result.out.find(sp(16) + " 1  Caf\u00e9" + sp(26) + "         5\r\n"),
      std::string::npos)
      << result.out;
  // --show writes no bulletin file.
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"player.dat", "quorl.cnf"}));

  // On a terminal: the colour one.
  const int status = testing::runScript(
      dir.path(),
      "TERM=xterm script -qec \"$PROGRAM --show\" /dev/null >screen\n");
  EXPECT_EQ(status, 0);
  // On a terminal, --show prints the colour bulletin, in which the name appears in cyan.
  EXPECT_NE(readFile(dir / "screen").find("\x1b[0;36mCaf\u00e9"),
            std::string::npos);
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{"player.dat", "quorl.cnf", "screen"}));
}

}  // namespace
}  // namespace quorl
