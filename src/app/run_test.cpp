// A whole run under faults, on every system: each operation the run makes
// fails in turn, or a stop comes before it, and the game's folder is left
// with last night's files or tonight's, never a mix and never a leftover.
#include "app/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "os/accounts.h"
#include "testing/operation_faults.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::OperationFaults;
using testing::readFile;
using testing::TempDir;

// A game with last night's bulletins and web files, the web files in a
// folder of their own.
struct Game {
  TempDir dir;
  Game() {
    testing::makeGame(dir.path());
    fs::create_directory(dir / "web");
    testing::writeFile(dir / "web/s.json", "last night's JSON");
    testing::writeFile(dir / "s.html", "last night's page");
  }
  // Runs in the game's folder, as a nightly run does; returns the failure,
  // "" for none.
  std::string run() const {
    const testing::CurrentDir here(dir.path());
    RunSettings settings;
    settings.json = "web/s.json";
    settings.html = "s.html";
    settings.now = 1'765'000'000;
    settings.log = true;
    Console console(ConsoleMode::kPlain, -1);
    try {
      runBulletinMaker(console, settings);
    } catch (const std::exception& error) {  // as the program reports it
      return error.what();
    }
    return "";
  }
  std::map<std::string, std::string> files() const {
    return testing::snapshot(dir.path());
  }
};

// The names whose bytes differ between `a` and `b`, for messages.
std::string differing(const std::map<std::string, std::string>& a,
                      const std::map<std::string, std::string>& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end() || other->second != bytes) names += " " + name;
  }
  for (const auto& [name, bytes] : b) {
    if (a.count(name) == 0) names += " " + name;
  }
  return names.empty() ? "none" : names;
}

bool onlyBulletinsDiffer(const std::map<std::string, std::string>& a,
                         const std::map<std::string, std::string>& b) {
  for (const auto& [name, bytes] : a) {
    if (name == "mono.txt" || name == "colour.ans") continue;
    const auto other = b.find(name);
    if (other == b.end() || other->second != bytes) return false;
  }
  return a.size() == b.size();
}

// Every file and folder a run opens, as root too, was admitted by the gate
// for a purpose it judged: the game's folder, what the run believes or
// reads, the folders it writes in and their locks.
TEST(Run, EveryOpenIsAdmittedByTheGate) {
  const Game game;
  OperationFaults faults;
  ASSERT_EQ(game.run(), "");
  const auto& opens = faults.opensAdmittedFor();
  EXPECT_EQ(opens.count(""), 0u) << opens.at("") << " opens not admitted";
  for (const char* purpose : {"game", "believe", "read", "write", "lock"}) {
    EXPECT_GT(opens.count(purpose), 0u) << purpose;
  }
}

// Where the system cannot tell who mounted a file system, it counts as the
// game user's: a run as that user goes on, a run as root trusts nothing
// there and says why.
TEST(Run, AFileSystemWhoseMounterCannotBeToldIsTheGameUsers) {
  const Game game;
  const auto before = game.files();
  OperationFaults faults;
  faults.failAll("mount", ErrorKind::kNotFound);
  const std::string failure = game.run();
  if (runsAsRoot()) {
    EXPECT_NE(failure.find("cannot tell who mounted the file system"),
              std::string::npos)
        << failure;
    EXPECT_EQ(game.files(), before);
  } else {
    EXPECT_EQ(failure, "");
  }
}

TEST(Run, EveryFailingOperationLeavesLastNightsFilesOrTonightsWhole) {
  const Game clean;
  const std::map<std::string, std::string> last_night = clean.files();
  std::map<std::string, int, std::less<>> operations;
  {
    OperationFaults faults;
    ASSERT_EQ(clean.run(), "");
    operations = faults.counts();
  }
  const std::map<std::string, std::string> tonight = clean.files();
  ASSERT_NE(tonight, last_night);
  int failures_seen = 0;
  for (const testing::SweptFault& fault : testing::sweepOf(operations)) {
    SCOPED_TRACE(fault.name());
    const Game game;
    std::string message;
    bool stopped = false;
    {
      OperationFaults faults;
      fault.arm(faults, stopped);
      message = game.run();
    }
    std::map<std::string, std::string> after = game.files();
    if (fault.operation == "remove" && after != tonight &&
        after != last_night) {
      // What a failed removal left, the next run clears.
      EXPECT_EQ(game.run(), "");
      after = game.files();
    }
    if (message.find("the web files were not written") != std::string::npos) {
      // Tonight's bulletins, put in place but perhaps not on disk.
      EXPECT_NE(message.find("the new files are in place"), std::string::npos);
      EXPECT_TRUE(after.at("mono.txt") == tonight.at("mono.txt") &&
                  onlyBulletinsDiffer(after, last_night))
          << message
          << "; differing from last night:" << differing(after, last_night);
    } else if (message.empty() || message.find("the new files are in place") !=
                                      std::string::npos) {
      EXPECT_TRUE(after == tonight)
          << message << "; differing:" << differing(after, tonight);
    } else if (message.find("the bulletins were replaced, the web files "
                            "were not") != std::string::npos) {
      ++failures_seen;
      // Tonight's bulletins, last night's web files.
      EXPECT_TRUE(after.at("mono.txt") == tonight.at("mono.txt") &&
                  after.at("colour.ans") == tonight.at("colour.ans") &&
                  onlyBulletinsDiffer(after, last_night))
          << message
          << "; differing from last night:" << differing(after, last_night);
    } else {
      ++failures_seen;
      EXPECT_TRUE(after == last_night)
          << message << "; differing:" << differing(after, last_night);
    }
  }
  EXPECT_GT(failures_seen, 50);
}

// A failed or stopped rename names the bulletin and says that last night's
// files are kept; the folders are flushed after the last rename.
TEST(Run, AFailedRenameSaysSoAndTheFoldersAreFlushedLast) {
  struct Case {
    testing::SweptFault fault;
    const char* message;
  };
  const Case cases[] = {
      {{"rename", 1, false},
       "mono.txt: cannot replace: Input/output error; the old files are "
       "kept"},
      {{"rename", 2, true}, "mono.txt: interrupted by "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.name());
    const Game game;
    const auto before = game.files();
    std::string message;
    bool stopped = false;
    {
      OperationFaults faults;
      c.fault.arm(faults, stopped);
      message = game.run();
    }
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_TRUE(game.files() == before) << differing(game.files(), before);
  }
  const Game game;
  std::string order;
  {
    OperationFaults faults;
    faults.before("rename", 0, [&order] { order += 'r'; });
    faults.before("flush", 0, [&order] { order += 'f'; });
    ASSERT_EQ(game.run(), "");
  }
  // Each new file is flushed before the renames, and each folder after
  // the last: the bulletins' folder, then the web files' two.
  EXPECT_EQ(order,
            "ffrrf"
            "ffrrff");
}

}  // namespace
}  // namespace quorl
