// End-to-end runs as root on the game of an unprivileged board user, who
// controls the configuration, the player file (whose names callers chose)
// and the bulletin folders. Nothing outside that user's own files may be
// created, replaced or revealed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/accounts.h"
#include "os/folder_locks.h"
#include "os/testing/fixtures.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::playerRecord;
using testing::readFile;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

constexpr char kBoardUser[] = "quorlboard";

// The board's user, made with useradd when missing.
std::optional<UserEntry> boardUser() {
  if (!testing::userNamed(kBoardUser)) {
    const int made =
        std::system((std::string("useradd --system --no-create-home "
                                 "--shell /usr/sbin/nologin ") +
                     kBoardUser + " >/dev/null 2>&1")
                        .c_str());
    if (made != 0) return std::nullopt;
  }
  return testing::userNamed(kBoardUser);
}

struct Owner {
  std::uint32_t uid;
  std::uint32_t gid;
};

Owner ownerOf(const std::string& path) {
  const FileInfo info = testing::infoOf(path, false);
  return {info.user, info.group};
}

// A temporary folder holding `game/`, the board user's game folder, and
// `root/`, a root-only folder (0700) with a root-only file (0600).
class RootRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runsAsRoot()) GTEST_SKIP() << "needs root";
    user_ = boardUser();
    if (!user_) GTEST_SKIP() << "useradd could not make a user";
    makeBoardGame();
  }

  // The board user's game folder, made anew.
  void makeBoardGame() {
    testing::setPermissions(top_.path(), 0755);
    fs::remove_all(game_);
    fs::create_directory(game_);
    fs::create_directory(secret_dir_);
    testing::setPermissions(secret_dir_, 0700);
    writeFile(secret_, std::string(110 * 2, 'S'));
    testing::setPermissions(secret_, 0600);
    // Callers' names that hold shell text.
    writeFile(game_ + "/player.dat",
              playerRecord("$(touch /tmp/p)", {500, 3}) +
                  playerRecord(";id>/tmp/p2;#", {-250, 7}));
    writeFile(game_ + "/quorl.cnf", testing::configFor("mono.txt", "col.ans"));
    giveToBoard(game_);
    giveToBoard(game_ + "/player.dat");
    giveToBoard(game_ + "/quorl.cnf");
  }

  void giveToBoard(const std::string& path) {
    testing::setOwner(path, user_->user, user_->group);
  }

  // Makes the game root's, its bulletins (items text/mono.txt and
  // text/col.ans) in a folder of the board user's.
  void makeRootsGame() {
    testing::setOwner(game_, 0, 0);
    testing::setOwner(game_ + "/player.dat", 0, 0);
    fs::create_directory(game_ + "/text");
    giveToBoard(game_ + "/text");
    writeFile(game_ + "/quorl.cnf",
              testing::configFor("text/mono.txt", "text/col.ans"));
    testing::setOwner(game_ + "/quorl.cnf", 0, 0);
  }

  // A link at `path` to `target`, planted by the board user.
  void plantLink(const std::string& target, const std::string& path) {
    fs::remove(path);
    fs::create_symlink(target, path);
    giveToBoard(path);
  }

  std::optional<UserEntry> user_;
  TempDir top_;
  std::string game_ = top_ / "game";
  std::string secret_dir_ = top_ / "root";
  std::string secret_ = top_ / "root/secret";
};

TEST_F(RootRun, ActsAsTheBoardUserWhoseFilesItMakes) {
  const auto result = runProgram(game_);
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* name : {"mono.txt", "col.ans"}) {
    const Owner owner = ownerOf(game_ + "/" + name);
    EXPECT_EQ(owner.uid, user_->user) << name;
    EXPECT_EQ(owner.gid, user_->group) << name;
  }
  const auto check = runProgram(game_, "--check");
  EXPECT_EQ(check.out.rfind(std::string("Account: ") + kBoardUser + " (user " +
                                std::to_string(user_->user) + ", group " +
                                std::to_string(user_->group) +
                                "), switched to from root\n",
                            0),
            0u)
      << check.out << check.err;
}

// Root's own game, which a run keeps root for: every file and folder it
// believes or writes in is made, in turn, writable by the board user in
// each way a user can be let write, and each run is refused in one line
// naming the place and who could write it, before anything is written.
TEST_F(RootRun, EveryPlaceOfARootRunWritableByAnotherIsRefused) {
  if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs setfacl (Debian's acl)";
  }
  const std::string base = top_ / "root-game";
  const std::string game = base + "/game";
  const std::string conf = base + "/conf";
  const std::string drive = base + "/drive";
  const std::string web = base + "/web";
  const auto make = [&] {
    fs::remove_all(base);
    for (const std::string& folder : {base, game, conf, drive, web}) {
      fs::create_directory(folder);
      testing::setPermissions(folder, 0755);
    }
    writeFile(game + "/quorl.cnf",
              testing::configFor("C:\\MONO.TXT", "C:\\COL.ANS"));
    writeFile(game + "/player.dat", playerRecord("ACE", {100, 1}));
    writeFile(conf + "/dosbox.conf", "[autoexec]\nmount c " + drive + "\n");
    for (const std::string& file :
         {game + "/quorl.cnf", game + "/player.dat", conf + "/dosbox.conf"}) {
      testing::setPermissions(file, 0644);
    }
  };
  const std::string args =
      "--dosbox-conf " + conf + "/dosbox.conf --json " + web + "/top.json";
  make();
  const auto clean = runProgram(game, args);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::string group = std::string("group ") + kBoardUser;
  struct Way {
    const char* name;
    std::string command;  // with %s for the place
    std::string who;
  };
  const std::string uid = std::to_string(user_->user);
  const std::vector<Way> ways = {
      {"owner", "chown " + uid + " %s", kBoardUser},
      {"group", "chgrp " + std::to_string(user_->group) + " %s && chmod g+w %s",
       group},
      {"acl", std::string("setfacl -m u:") + kBoardUser + ":rwx %s",
       kBoardUser},
      {"default acl", std::string("setfacl -d -m u:") + kBoardUser + ":rwx %s",
       kBoardUser},
  };
  const std::vector<std::pair<const char*, std::string>> places = {
      {"the game's folder", game},   {"the configuration", game + "/quorl.cnf"},
      {"the player file", game + "/player.dat"},
      {"DOSBox's configuration", conf + "/dosbox.conf"},
      {"DOSBox's folder", conf},     {"the drive's folder", drive},
      {"the web folder", web},       {"the folder above them all", base},
  };
  for (const auto& [place, path] : places) {
    for (const Way& way : ways) {
      const bool folder = fs::is_directory(path);
      if (!folder && way.name == std::string("default acl")) continue;
      // A game folder of the board user's is that user's game: the run
      // acts as that user.
      if (path == game && way.name == std::string("owner")) continue;
      SCOPED_TRACE(std::string(place) + ", " + way.name);
      make();
      std::string command = way.command;
      for (std::size_t at; (at = command.find("%s")) != std::string::npos;) {
        command.replace(at, 2, "'" + path + "'");
      }
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const auto result = runProgram(game, args);
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
          << result.err;
      // The game's files are named as the game's folder holds them.
      const std::string named =
          fs::path(path).parent_path() == game ? fs::path(path).filename()
                                               : fs::path(path);
      EXPECT_EQ(result.err.rfind("quorl-bulletin: " + named + ": ", 0), 0u)
          << result.err;
      EXPECT_NE(result.err.find(way.who), std::string::npos) << result.err;
      // The web files come after the bulletins, which a web folder that
      // fails leaves in place.
      if (path != web) {
        EXPECT_FALSE(testing::exists(drive + "/MONO.TXT"));
      }
      EXPECT_FALSE(testing::exists(web + "/top.json"));
    }
  }
  // A link of the board user's at each place, to a copy of root's own.
  for (const auto& [place, path] : places) {
    if (path == base) continue;
    SCOPED_TRACE(std::string(place) + ", a link");
    make();
    const std::string copy = top_ / "copy";
    fs::remove_all(copy);
    fs::rename(path, copy);
    plantLink(copy, path);
    const auto result = runProgram(game == path ? base : game,
                                   game == path ? "-C game " + args : args);
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string named = fs::path(path).parent_path() == game
                                  ? fs::path(path).filename()
                                  : fs::path(path);
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(kBoardUser), std::string::npos) << result.err;
    if (path != web) {
      EXPECT_FALSE(testing::exists(drive + "/MONO.TXT"));
    }
    EXPECT_FALSE(testing::exists(copy + "/MONO.TXT"));
    EXPECT_FALSE(testing::exists(copy + "/top.json"));
    fs::remove_all(copy);
  }
  fs::remove_all(base);
}

TEST_F(RootRun, ItemsNamingRootsPlacesCreateNothingThere) {
  for (const std::string& item :
       {secret_dir_ + "/profile.sh", top_ / "rootfolder/x.sh"}) {
    SCOPED_TRACE(item);
    fs::create_directories(top_ / "rootfolder");  // root's, 0755
    writeFile(game_ + "/quorl.cnf", testing::configFor("mono.txt", item));
    const auto before = readFile(secret_);
    const auto result = runProgram(game_);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos)
        << result.err;
    EXPECT_FALSE(testing::exists(item));
    EXPECT_EQ(testing::entriesOf(top_ / "rootfolder").size(), 0u);
    EXPECT_EQ(readFile(secret_), before);
    EXPECT_FALSE(testing::exists(game_ + "/mono.txt"));
  }
}

TEST_F(RootRun, LinksToRootsFilesNeitherChangeNorRevealThem) {
  for (const char* link : {"col.ans", "player.dat", "quorl.cnf"}) {
    for (const std::string args : {"", " --user quorlboard", " --check"}) {
      SCOPED_TRACE(link + args);
      makeBoardGame();
      plantLink(secret_, game_ + "/" + link);
      const auto result = runProgram(game_, args);
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find("Permission denied"), std::string::npos)
          << result.err;
      EXPECT_EQ(readFile(secret_), std::string(110 * 2, 'S'));
      EXPECT_EQ(ownerOf(secret_).uid, 0u);
      EXPECT_EQ((result.out + result.err).find("SSSS"), std::string::npos);
      EXPECT_FALSE(testing::exists(game_ + "/mono.txt"));
      EXPECT_EQ(testing::entriesOf(secret_dir_).size(), 1u);
    }
  }
}

TEST_F(RootRun, ARootRunFollowsNoLinkOfTheBoardUser) {
  makeRootsGame();
  const std::string refusal =
      std::string(": is a link owned by ") + kBoardUser +
      ", neither this run's user nor root; refusing to follow it\n";
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::string err;
  };
  const Case cases[] = {
      // The board user's folder is not root's alone: the run goes no
      // further than that.
      {"a link at the bulletin",
       [&] { plantLink(secret_, game_ + "/text/col.ans"); },
       "quorl-bulletin: " + game_ + "/text: " + kBoardUser +
           " can write this folder, and a run as root uses only folders "
           "that root alone can write; run as the game's user with --user " +
           kBoardUser + "\n"},
      {"the folder swapped for a link",
       [&] {
         fs::remove_all(game_ + "/text");
         plantLink(secret_dir_, game_ + "/text");
       },
       "quorl-bulletin: " + game_ + "/text" + refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    const auto result = runProgram(game_);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(secret_), std::string(110 * 2, 'S'));
    EXPECT_EQ(testing::entriesOf(secret_dir_).size(), 1u);
  }
}

TEST_F(RootRun, TheSysopsOwnLinksKeepWorking) {
  // Root's link to a folder of the board user's.
  fs::create_directory(top_ / "text");
  giveToBoard(top_ / "text");
  fs::create_symlink(top_ / "text", game_ + "/text");
  writeFile(game_ + "/quorl.cnf",
            testing::configFor("text/mono.txt", "text/col.ans"));
  giveToBoard(game_ + "/quorl.cnf");
  const auto result = runProgram(game_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(readFile(top_ / "text/mono.txt").find("TOP 5"), std::string::npos);
}

TEST_F(RootRun, ARootOwnedGameRunsAsTheNamedUser) {
  makeRootsGame();

  const auto result = runProgram(game_, std::string("--user ") + kBoardUser);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ownerOf(game_ + "/text/mono.txt").uid, user_->user);

  // Without --user, the run stays root and refuses the board user's
  // configuration, which decides where root would write.
  giveToBoard(game_ + "/quorl.cnf");
  const auto refused = runProgram(game_);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, std::string("quorl-bulletin: quorl.cnf: belongs to ") +
                             kBoardUser +
                             ", and a run as root reads only root's files "
                             "with one name; run as the game's user with "
                             "--user " +
                             kBoardUser + "\n");

  const auto unknown = runProgram(game_, "--user no-such-user-here");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "quorl-bulletin: --user no-such-user-here: no such user; see "
            "'quorl-bulletin --help'\n");
}

// A root game that the board's group may write (root:bbs 2775): the group
// could rename a root-made bulletin over quorl.cnf and so choose where the
// next root run writes. The run refuses before it reads anything.
TEST_F(RootRun, ARootGameThatAGroupCanWriteIsRefused) {
  makeRootsGame();
  fs::remove_all(game_ + "/text");
  writeFile(game_ + "/quorl.cnf",
            testing::configFor("mono.txt", secret_dir_ + "/x.sh"));
  testing::setOwner(game_ + "/quorl.cnf", 0, 0);
  testing::setOwner(game_, 0, user_->group);
  testing::setPermissions(game_, 02775);
  const auto before = testing::snapshot(top_.path());
  for (const char* args : {"", "--check"}) {
    SCOPED_TRACE(args);
    const auto result = runProgram(game_, args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quorl-bulletin: " + game_ + ": group " + kBoardUser +
                              " can write this folder, and a run as root uses "
                              "only folders that root alone can write; run "
                              "as the game's user with --user NAME\n");
    EXPECT_EQ(testing::snapshot(top_.path()), before);
  }

  // Root's folder, but a configuration the group may change.
  testing::setPermissions(game_, 0755);
  testing::setOwner(game_ + "/quorl.cnf", 0, user_->group);
  testing::setPermissions(game_ + "/quorl.cnf", 0664);
  const auto config = runProgram(game_);
  EXPECT_EQ(config.status, 1);
  EXPECT_EQ(config.err, std::string("quorl-bulletin: quorl.cnf: group ") +
                            kBoardUser +
                            " can change it, and a run as root writes where "
                            "it says; run as the game's user with --user "
                            "NAME\n");
  EXPECT_FALSE(testing::exists(secret_dir_ + "/x.sh"));
}

// -C reaches the game as every path is reached: a link there of the board
// user's is not followed by root, whose run would then act as whoever owns
// the folder it leads to.
TEST_F(RootRun, DashCFollowsNoLinkOfTheBoardUser) {
  fs::create_directory(top_ / "elsewhere");
  plantLink(game_, top_ / "elsewhere/game");
  giveToBoard(top_ / "elsewhere");
  const auto result = runProgram(top_.path(), "-C elsewhere/game");
  EXPECT_EQ(result.status, 1);
  // The folder that holds the link is the board user's already.
  EXPECT_EQ(result.err, "quorl-bulletin: " + top_ / "elsewhere" + ": " +
                            kBoardUser +
                            " can write this folder, and a run as root uses "
                            "only folders that root alone can write; run as "
                            "the game's user with --user " +
                            kBoardUser + "\n");
  EXPECT_FALSE(testing::exists(game_ + "/mono.txt"));
}

// A second name of root's own link (such as one of /etc/alternatives),
// which any user can make where protected_hardlinks is off, is no link of
// root's choosing.
TEST_F(RootRun, ASecondNameOfRootsLinkIsNotFollowed) {
  fs::create_symlink(secret_, top_ / "roots-link");
  for (const char* name : {"col.ans", "player.dat"}) {
    SCOPED_TRACE(name);
    makeBoardGame();
    fs::remove(game_ + "/" + name);
    testing::makeHardLink(top_ / "roots-link", game_ + "/" + name);
    const auto result = runProgram(game_, "--json out.json");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is a link with more than one name"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(secret_), std::string(110 * 2, 'S'));
    EXPECT_FALSE(testing::exists(game_ + "/out.json"));
  }
}

// --check fails where the run would: the board user may not create the
// player file in root's game folder.
TEST_F(RootRun, CheckFailsWhereThePlayerFileCannotBeMade) {
  makeRootsGame();
  fs::remove(game_ + "/player.dat");
  const std::string args = std::string("--user ") + kBoardUser;
  const auto check = runProgram(game_, "--check " + args);
  const auto run = runProgram(game_, args);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("quorl-bulletin: player.dat: cannot create: "
                          "Permission denied for " +
                              std::string(kBoardUser),
                          0),
            0u)
      << run.err;
  EXPECT_EQ(check.err.rfind(run.err.substr(0, run.err.find(" for ")), 0), 0u)
      << check.err;
}

}  // namespace
}  // namespace quorl

namespace quorl {
namespace {

// An ACL entry for the board user turns no root folder or configuration
// into the board user's: a run as root refuses both, as --check does,
// naming who may write; a default ACL counts too.
TEST_F(RootRun, AnAclForTheBoardUserLeavesRootsTerritory) {
  if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs setfacl (Debian's acl)";
  }
  struct Case {
    const char* name;
    std::string setfacl;  // arguments, then the path in the game
    std::string file;     // expected file of the message
    std::string reason;
  };
  const std::string user = kBoardUser;
  const std::string folder_reason =
      user +
      " can write this folder, and a run as root uses only folders that "
      "root alone can write; run as the game's user with --user NAME";
  const Case cases[] = {
      {"on quorl.cnf", "-m u:" + user + ":rw quorl.cnf", "quorl.cnf",
       user + " can change it, and a run as root writes where it says; run as "
              "the game's user with --user NAME"},
      {"on the game folder", "-m u:" + user + ":rwx .", game_, folder_reason},
      {"a default ACL on the game folder", "-d -m u:" + user + ":rwx .", game_,
       folder_reason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeBoardGame();
    makeRootsGame();
    writeFile(game_ + "/quorl.cnf", testing::configFor("mono.txt", "col.ans"));
    ASSERT_EQ(std::system(("cd " + game_ + " && setfacl " + c.setfacl).c_str()),
              0);
    const std::string expected = "quorl-bulletin: " + c.file + ": " + c.reason;
    for (const char* args : {"--check", ""}) {
      const auto result = runProgram(game_, args);
      EXPECT_EQ(result.status, 1) << args;
      EXPECT_EQ(result.err.substr(0, result.err.find('\n')), expected) << args;
    }
    EXPECT_FALSE(testing::exists(game_ + "/mono.txt"));
  }
}

// Items that name the run's own descriptors (which cron handed it, such as
// root's log) are refused in the board user's configuration, while the
// command line, root's own choice, may name them.
TEST_F(RootRun, TheConfigurationNamesNoDescriptorOfTheRun) {
  for (const char* item : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/2"}) {
    SCOPED_TRACE(item);
    makeBoardGame();
    writeFile(game_ + "/quorl.cnf", testing::configFor("mono.txt", item));
    giveToBoard(game_ + "/quorl.cnf");
    const auto result = runProgram(game_);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(
        result.err.find(std::string(item) + ": names a descriptor of the run"),
        std::string::npos)
        << result.err;
    EXPECT_FALSE(testing::exists(game_ + "/mono.txt"));
  }
  makeBoardGame();
  const auto result = runProgram(game_, "--json /dev/stdout");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\"players\""), std::string::npos);
}

// In a sticky folder anyone may leave a file that no one else may remove:
// the board user's runs lock files of that user's own there, passing over
// names that a third user took, and --check agrees with the run.
TEST_F(RootRun, OthersLocksInAStickyFolderDoNotStopTheRun) {
  const std::string shared = top_ / "shared";
  fs::create_directory(shared);
  testing::setPermissions(shared, 01777);
  writeFile(game_ + "/quorl.cnf",
            testing::configFor("mono.txt", shared + "/col.ans"));
  giveToBoard(game_ + "/quorl.cnf");
  // A third user's squatters: the plain lock name, and the board user's
  // first own name, as a FIFO.
  writeFile(shared + "/" + kLockFileName, "");
  testing::setOwner(shared + "/" + kLockFileName, 65534, 65534);
  const std::string first = shared + "/" + stickyLockName(user_->user, 1);
  testing::makeFifo(first, 0666);
  testing::setOwner(first, 65534, 65534);

  const auto check = runProgram(game_, "--check");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("A run would succeed."), std::string::npos);
  const auto result = runProgram(game_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(testing::exists(shared + "/col.ans"));
  EXPECT_EQ(ownerOf(shared + "/" + stickyLockName(user_->user, 2)).uid,
            user_->user);
}

}  // namespace
}  // namespace quorl
