// The program as a scheduler runs it: its log (standard output that is no
// terminal), --quiet, a stop by a signal, and option names given without
// their dashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "os/testing/fixtures.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

using testing::entriesOf;
using testing::kGameFiles;
using testing::kOldColour;
using testing::kOldMono;
using testing::makeGame;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;

// "2026-12-12 04:15:00 +0100 quorl-bulletin 1.2.0 in FOLDER as ACCOUNT",
// without the account for a run that failed before it had one.
std::string headerPattern(const std::string& folder, bool account = true) {
  // Matches the date, the time and a signed four-digit zone offset, then a version of 1 followed
  // by digits and dots and any suffix without spaces, then the folder spliced in as written; the
  // folder is part of a regular expression, so it matches as plain text only while it holds no
  // metacharacter.
  return "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4} "
         "quorl-bulletin 1\\.[0-9.]+\\S* in " +
         folder + (account ? " as [^\n]+" : "") + "\n";
}

TEST(Log, NamesEveryFileAndEndsWithWhatWasDone) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "new.ans");
  std::filesystem::create_directory(dir / "www");
  // The www folder is made first because an output in a folder that does not exist fails the run,
  // as the failed-run test shows.
  const auto result = runProgram(dir.path(), "--json s.json --html www/s.html");
  ASSERT_EQ(result.status, 0) << result.err;
  // regex_match must cover the whole output, so any extra line fails the test. Only mono.txt was
  // there before the run, so it is the 1 replaced; new.ans, s.json and www/s.html are the 3
  // created.
  EXPECT_TRUE(std::regex_match(
      result.out, std::regex(headerPattern(dir.path()) +
                             "Now Writing mono.txt\n"
                             "Now Writing new.ans\n"
                             "Now Writing s.json\n"
                             "Now Writing www/s.html\n"
                             "Done: 3 players read; 1 replaced, 3 created; "
                             "\\d+\\.\\d\\d seconds\n")))
      << result.out;
  // Standard output here is a pipe and not a terminal, so the log must carry no ESC byte.
  EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

// Folder and file names reach the log and the messages without a control
// character: C1 ones (CSI, OSC) in UTF-8 or as raw bytes become "?".
TEST(Log, NamesCarryNoControlCharacter) {
  const TempDir dir;
  // The literal is split because a hex escape keeps reading hex digits: "\x9b2J" would be one
  // escape, not 0x9b followed by "2J".
  const std::string game = dir /
                           "g\xc2\x9b"
                           "2J\x9b"
                           "0m";
  std::filesystem::create_directory(game);
  makeGame(game,
           "m\xc2\x9d"
           "0;x.txt",
           "colour.ans");
  const auto result = runProgram(game);
  EXPECT_EQ(result.status, 0) << result.err;
  // Each C1 character becomes a single "?", whether it is the two UTF-8 bytes C2 9B or the raw
  // byte 9B: g, ?, 2J, ?, 0m.
  EXPECT_NE(result.out.find("/g?2J?0m as "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Now Writing m?0;x.txt\n"), std::string::npos)
      << result.out;
  for (const char* control : {"\xc2\x9b", "\x9b", "\xc2\x9d"}) {
    EXPECT_EQ(result.out.find(control), std::string::npos);
  }
  // The failing run checks that error messages are cleaned of control characters too, not only the
  // log.
  const auto failed = runProgram(game, "--json nowhere/x\xc2\x9bj.json");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("quorl-bulletin: nowhere/x?j.json: "),
            std::string::npos)
      << failed.err;
}

TEST(Log, AFailedRunHasTheSameFirstLineThenTheError) {
  const TempDir dir;
  makeGame(dir.path(), "none/mono.txt", "colour.ans");
  const auto result = runProgram(dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      std::regex_match(result.out, std::regex(headerPattern(dir.path()))))
      << result.out;
  // The message names the missing folder as an absolute path, while the bulletin keeps its
  // configured relative name.
  EXPECT_EQ(result.err,
            "quorl-bulletin: none/mono.txt: cannot create: the "
            "folder " +
                dir.path() + "/none does not exist\n");

  // The folder does not exist, so the run fails before it has an account, and the header shows the
  // folder as given, without " as ...".
  const auto missing = runProgram(dir.path(), "-C nowhere");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(std::regex_match(missing.out,
                               std::regex(headerPattern("nowhere", false))))
      << missing.out;
}

TEST(Log, QuietSaysNothingButWarningsAndErrors) {
  const TempDir dir;
  makeGame(dir.path());
  // The stray "7" still draws a warning on standard error; --quiet silences only standard output.
  const auto result = runProgram(dir.path(), "--quiet 7");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "quorl-bulletin: warning: ignoring argument \"7\"; see "
            "'quorl-bulletin --help'\n");
  EXPECT_NE(readFile(dir / "mono.txt"), kOldMono);

  // makeGame is called again on the same folder to point the bulletin into a folder that does not
  // exist.
  makeGame(dir.path(), "none/mono.txt", "colour.ans");
  const auto failed = runProgram(dir.path(), "-q");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("does not exist"), std::string::npos);
}

// A run stopped by a signal says so, in one line, and that the old files
// are kept.
TEST(Log, AStopBySignalIsSaid) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "pipe");
  testing::makeFifo(dir / "pipe", 0600);
  const int status = testing::runScript(
      dir.path(), testing::kFillPipe +
                      std::string("\"$PROGRAM\" >log.txt 2>&1 &\n"
                                  "pid=$!\n") +
                      testing::waitForTempFileThen("kill -TERM $pid") +
                      "wait $pid; exit $?\n");
  // A shell reports a child ended by a signal as 128 plus the signal number; SIGTERM is 15, giving
  // 143.
  EXPECT_EQ(status, 128 + 15);
  const std::string log = readFile(dir / "log.txt");
  EXPECT_NE(
      log.find("quorl-bulletin: stopped by SIGTERM; the old files are kept\n"),
      std::string::npos)
      << log;
  EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
  EXPECT_EQ(readFile(dir / "colour.ans"), kOldColour);
}

// An option's name without its dashes is no node number: a sysop who
// meant --check must not get a real run.
TEST(Log, OptionNamesWithoutDashesTouchNothing) {
  for (const char* word :
       {"check", "show", "help", "version", "quiet", "json", "user"}) {
    SCOPED_TRACE(word);
    const TempDir dir;
    makeGame(dir.path());
    const auto before = testing::snapshot(dir.path());
    const auto result = runProgram(dir.path(), word);
    // Status 2 marks a usage error, and the snapshot check shows nothing in the folder was created
    // or changed.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, std::string("quorl-bulletin: ") + word +
                              " is not an option; did you mean --" + word +
                              "? See 'quorl-bulletin --help'.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(testing::snapshot(dir.path()), before);
  }
}

// A misspelled long option gets the option it most likely meant.
TEST(Log, MisspelledOptionsGetTheNearestOne) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--drvie C=/x", "unknown option --drvie; did you mean --drive?"},
      {"--chek", "unknown option --chek; did you mean --check?"},
      {"--jsno=s.json", "unknown option --jsno=s.json; did you mean --json?"},
      {"--quite", "unknown option --quite; did you mean --quiet?"},
      {"--frobnicate", "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const TempDir dir;
    makeGame(dir.path());
    const auto before = testing::snapshot(dir.path());
    const auto result = runProgram(dir.path(), c.args);
    EXPECT_EQ(result.status, 2);
    const std::string message = c.message;
    // A suggestion ends in "?", so ". See ..." follows it as a new sentence; otherwise "; see ..."
    // continues the message, as with --frobnicate.
    EXPECT_EQ(result.err,
              "quorl-bulletin: " + message +
                  (message.back() == '?' ? " See 'quorl-bulletin --help'.\n"
                                         : "; see 'quorl-bulletin --help'\n"));
    EXPECT_EQ(testing::snapshot(dir.path()), before);
  }
}

// --show and --check end quietly when their reader has read enough.
TEST(Log, AReaderThatStopsEndsTheOutputQuietly) {
  const TempDir dir;
  makeGame(dir.path());
  for (const char* option : {"--show", "--check"}) {
    SCOPED_TRACE(option);
    // true exits at once and closes the pipe; the 0.2 second sleep makes sure it has gone before
    // the program writes, so the output meets a closed reader. The test expects status 0 and
    // nothing on standard error.
    ASSERT_EQ(
        testing::runScript(dir.path(),
                           std::string("{ sleep 0.2; \"$PROGRAM\" ") + option +
                               " 2>err.txt; echo $? >status.txt; } | "
                               "true\n"),
        0);
    EXPECT_EQ(readFile(dir / "err.txt"), "");
    EXPECT_EQ(readFile(dir / "status.txt"), "0\n");
  }
}

// Ctrl-C on a terminal gives the terminal its colours back before the
// run ends, keeping last night's files.
TEST(Log, CtrlCOnATerminalResetsItsColours) {
  const TempDir dir;
  makeGame(dir.path(), "mono.txt", "pipe");
  testing::makeFifo(dir / "pipe", 0600);
  // script gives the program a pseudo-terminal. The inner shell writes its pid to run.pid and then
  // execs, so that pid is the program's own. The background part sends SIGINT once the temporary
  // file exists, timeout bounds the run at 20 seconds, and tr removes the carriage returns the
  // terminal adds.
  const int status = testing::runScript(
      dir.path(), std::string(testing::kFillPipe) + "(\n" +
                      testing::waitForTempFileThen("kill -INT $(cat run.pid)") +
                      ") &\n" +
                      "TERM=xterm timeout 20 script -qec "
                      "\"sh -c 'echo \\$\\$ >run.pid; exec \\\"$PROGRAM\\\"'\" "
                      "/dev/null >screen.raw 2>&1\n"
                      "wait\n"
                      "tr -d '\\r' <screen.raw >screen.txt\n");
  EXPECT_EQ(status, 0);
  const std::string screen = readFile(dir / "screen.txt");
  // The colour reset "\x1b[0m" must come before the stop message, so the message appears in the
  // terminal's normal colours.
  EXPECT_NE(screen.find("\x1b[0m\nquorl-bulletin: stopped by SIGINT; the old "
                        "files are kept"),
            std::string::npos)
      << screen;
  EXPECT_EQ(readFile(dir / "mono.txt"), kOldMono);
}

}  // namespace
}  // namespace quorl
