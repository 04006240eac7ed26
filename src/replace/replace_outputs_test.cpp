// The replacement's promises on every system: a whole old set or a whole
// new set, whichever operation fails, and the wait for another run's lock.
#include "replace/replace_outputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "os/file_error.h"
#include "os/folder_locks.h"
#include "os/trusted_path.h"
#include "testing/operation_faults.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::OperationFaults;
using testing::readFile;
using testing::strayEntries;
using testing::TempDir;
using testing::writeFile;

void replaceWith(const std::string& path, std::string_view bytes,
                 const ReplaceOptions& options = {}) {
  replaceOutputs({{{path, path}, std::string(bytes)}}, options);
}

TEST(ReplaceOutputs, TwoOutputsForOnePathLeaveTheLastWhole) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  replaceOutputs({{{dir / "b.txt", "b.txt"}, "monochrome"},
                  {{dir / "b.txt", "b.txt"}, "colour"}},
                 {});
  EXPECT_EQ(readFile(dir / "b.txt"), "colour");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
}

// How the old files are kept: by hard links, by swaps where the file
// system has no hard links, by copies where it has neither.
struct KeepMode {
  const char* name;
  bool links;
  bool exchange;
};
constexpr KeepMode kKeepModes[] = {
    {"hard links", true, true},
    {"swaps, no hard links", false, true},
    {"copies, neither hard links nor swaps", false, false}};

// Four outputs in two folders, two replacing last night's files and two
// new, as one run writes them.
struct FourOutputs {
  TempDir dir;
  FourOutputs() {
    fs::create_directory(dir / "web");
    writeFile(dir / "m.txt", "old monochrome");
    writeFile(dir / "c.ans", "old colour");
  }
  // Replaces them; returns the failure's message, "" for none.
  std::string replace() const {
    try {
      replaceOutputs({{{dir / "m.txt", "m.txt"}, "1"},
                      {{dir / "c.ans", "c.ans"}, "2"},
                      {{dir / "web/s.json", "s.json"}, "3"},
                      {{dir / "new.html", "new.html"}, "4"}},
                     {});
    } catch (const FileError& error) {
      return error.what();
    }
    return "";
  }
  bool hasNewSet() const {
    return readFile(dir / "m.txt") == "1" && readFile(dir / "c.ans") == "2" &&
           readFile(dir / "web/s.json") == "3" &&
           readFile(dir / "new.html") == "4";
  }
  bool hasOldSet() const {
    return readFile(dir / "m.txt") == "old monochrome" &&
           readFile(dir / "c.ans") == "old colour" &&
           !testing::exists(dir / "web/s.json") &&
           !testing::exists(dir / "new.html");
  }
  // The names that are neither outputs nor the web folder.
  std::set<std::string> strays() const {
    std::set<std::string> all =
        strayEntries(dir.path(), {"m.txt", "c.ans", "web", "new.html"});
    for (const std::string& name : strayEntries(dir / "web", {"s.json"})) {
      all.insert("web/" + name);
    }
    return all;
  }
};

void denyKeeping(OperationFaults& faults, const KeepMode& mode) {
  if (!mode.links) faults.failAll("link", ErrorKind::kNotSupported);
  if (!mode.exchange) faults.failAll("exchange", ErrorKind::kNotSupported);
}

// Every operation of a run fails in turn, at each of its calls, and a stop
// arrives before each rename and swap, with and without hard links and
// swaps. Each run must leave either the whole old set or the whole new
// set, byte for byte, say truly which, and leave nothing else; a removal
// that fails after the commit may leave a leftover, which the next run
// clears.
TEST(ReplaceOutputs, EveryFailingOperationLeavesAWholeSetAndSaysWhich) {
  int failures_seen = 0;
  for (const KeepMode& mode : kKeepModes) {
    // A run without faults tells which operations there are, and how often
    // each comes.
    std::map<std::string, int, std::less<>> operations;
    {
      const FourOutputs outputs;
      OperationFaults faults;
      denyKeeping(faults, mode);
      ASSERT_EQ(outputs.replace(), "") << mode.name;
      ASSERT_TRUE(outputs.hasNewSet()) << mode.name;
      operations = faults.counts();
    }
    for (const testing::SweptFault& fault : testing::sweepOf(operations)) {
      SCOPED_TRACE(std::string(mode.name) + ", " + fault.name());
      const FourOutputs outputs;
      bool stopped = false;
      std::string message;
      {
        OperationFaults faults;
        denyKeeping(faults, mode);
        fault.arm(faults, stopped);
        message = outputs.replace();
      }
      const bool committed =
          message.empty() ||
          message.find("the new files are in place") != std::string::npos;
      if (committed) {
        EXPECT_TRUE(outputs.hasNewSet()) << message;
      } else {
        ++failures_seen;
        EXPECT_TRUE(outputs.hasOldSet()) << message;
        EXPECT_EQ(message.find("could not be put back"), std::string::npos)
            << message;
        if (stopped) {
          EXPECT_NE(message.find("while being replaced; the old files "
                                 "are kept"),
                    std::string::npos)
              << message;
        }
      }
      if (fault.operation == "remove" && !outputs.strays().empty()) {
        // What a failed removal left, the next run clears.
        EXPECT_EQ(outputs.replace(), "");
      }
      EXPECT_EQ(outputs.strays(), std::set<std::string>{}) << message;
    }
  }
  EXPECT_GT(failures_seen, 100);
}

// The lock another run holds on `dir`, until the object goes.
class OtherRun {
 public:
  explicit OtherRun(const std::string& dir)
      : folder_(walkTrusted(dir + "/", dir, "cannot open").folder,
                Purpose::kWrite) {
    locks_.lockAll({LockedFolder(folder_, dir)}, std::chrono::milliseconds(0),
                   nullptr);
  }

 private:
  Folder folder_;
  FolderLocks locks_;
};

TEST(ReplaceOutputs, WaitsForAnotherRunsLockThenWrites) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  auto other = std::make_unique<OtherRun>(dir.path());

  std::atomic<int> waits{0};
  std::string told;
  ReplaceOptions options;
  options.on_wait = [&](const std::string& lock) {
    told = lock;
    ++waits;
  };
  std::thread run([&] { replaceWith(dir / "b.txt", "new", options); });
  while (waits == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(readFile(dir / "b.txt"), "old");  // still waiting
  other.reset();
  run.join();
  EXPECT_EQ(waits, 1);  // said once
  EXPECT_EQ(fs::path(told).filename().string(), kLockFileName);
  EXPECT_EQ(readFile(dir / "b.txt"), "new");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
}

TEST(ReplaceOutputs, GivesUpOnALockHeldTooLong) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  const OtherRun other(dir.path());
  ReplaceOptions options;
  options.lock_wait = std::chrono::milliseconds(300);
  try {
    replaceWith(dir / "b.txt", "new", options);
    ADD_FAILURE() << "no failure reported";
  } catch (const FileError& error) {
    EXPECT_NE(error.reason().find("held by another process"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(readFile(dir / "b.txt"), "old");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::set<std::string>{});
}

}  // namespace
}  // namespace quorl
