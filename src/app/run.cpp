#include "app/run.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "bulletin/html_page.h"
#include "bulletin/json_page.h"
#include "bulletin/page_model.h"
#include "data/config_file.h"
#include "data/dosbox_conf.h"
#include "data/game_file.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/folder.h"
#include "os/input_file.h"
#include "os/paths.h"
#include "os/privilege.h"
#include "os/process.h"
#include "os/trusted_path.h"
#include "os/write_policy.h"
#include "replace/replace_outputs.h"
#include "text/cp437.h"
#include "text/safe_text.h"
#include "text/text_format.h"

namespace quorl {
namespace {

// The game's folder, the current one, as the run found it.
struct GameFolder {
  Folder folder;
  std::string path;   // its absolute path
  std::string shown;  // the same, printable
};

GameFolder openGameFolder() {
  const std::string path = currentFolderPath();
  GameFolder folder{{}, path, printableText(path)};
  if (const Status status = openCurrentFolder(folder.folder); !status.ok()) {
    throw status.error(folder.shown, "cannot open");
  }
  return folder;
}

// Becomes the game's user when started as root; a run that stays root and
// will write (`writes`: a run, or --check, which tells of one) first makes
// sure that no one else can write the game's folder.
Account becomeUserOf(const GameFolder& folder, const RunSettings& settings,
                     bool writes) {
  Account account =
      becomeGameUser(folder.folder, folder.shown, settings.user);
  if (writes && runsAsRoot()) {
    requireRootTerritory(folder.folder, folder.shown);
  }
  return account;
}

// What a file a run writes holds.
enum class Format { kMonochrome, kColour, kJson, kHtml };

// One file a run writes.
struct Output {
  Format format;
  const char* label;    // "Monochrome bulletin", for --check
  std::string as_read;  // the path as the configuration or option gives it
  OutputPlan plan;
};

// Returns the contents of a file of `format` for `page`, whose bulletins
// are `pair`.
std::string render(Format format, const Page& page, const BulletinPair& pair,
                   std::time_t now) {
  switch (format) {
    case Format::kMonochrome:
      return pair.monochrome;
    case Format::kColour:
      return pair.colour;
    case Format::kJson:
      return pageJson(page, now);
    case Format::kHtml:
      return pageHtml(page, now, readableTime(localTimeText(now)));
  }
  return "";
}

// Everything a run finds before it loads the players and writes. The
// bulletins are replaced together first, then the web files together: a
// web folder the run may not write never leaves the board's bulletins
// stale.
struct Prepared {
  GameFolder folder;
  Account account;
  GameFiles files;
  std::vector<Output> outputs;  // the bulletins, in the order written
  std::vector<Output> web;      // the web files, in the order written
  // Why the web files cannot be written, found while planning them.
  std::optional<FileError> web_error;
  DriveMap drives;  // --drive's, then DOSBox's mounts
  // Each drive, its folder and where it came from, for --check.
  std::vector<std::string> drive_lines;
};

// The drives of --drive, then those that DOSBox's configuration mounts and
// --drive leaves out: the first mount of a drive, as DOSBox keeps it. A
// relative mount folder is taken from the configuration's folder, and one
// that starts with "~" from the home folder of the run's account.
void findDrives(const RunSettings& settings, const Account& account,
                Prepared& prepared) {
  prepared.drives = settings.drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const std::string* folder = settings.drives.folder(letter)) {
      prepared.drive_lines.push_back(std::string(1, letter) + ": " +
                                     printableText(*folder) + " (--drive)");
    }
  }
  if (!settings.dosbox_conf) return;
  const std::string& path = *settings.dosbox_conf;
  const std::string shown = printableText(path);
  InputFile file(path, shown, IfMissing::kFail, Purpose::kBelieve);
  const std::vector<DosboxMount> mounts =
      dosboxMounts(file.readUpTo(kConfigReadLimit));
  if (mounts.empty()) {
    throw FileError(shown,
                    "mounts no folder in its [autoexec] section; give the "
                    "drives with --drive LETTER=FOLDER");
  }
  for (const DosboxMount& mount : mounts) {
    if (prepared.drives.folder(mount.letter) != nullptr) continue;
    std::string folder = mount.folder;
    if (!account.home.empty() &&
        (folder == "~" || folder.rfind("~/", 0) == 0)) {
      folder = account.home + folder.substr(1);
    } else if (pathRootLength(folder) == 0) {
      folder = joinPath(folderOf(path), folder);
    }
    prepared.drives.set(mount.letter, folder);
    prepared.drive_lines.push_back(
        std::string(1, mount.letter) + ": " + printableText(folder) + " (" +
        shown + ", line " + std::to_string(mount.line) + ")");
  }
}

// The game's files, which no output may be: by identity where they exist,
// and by name in any case in the game's folder, the player file that a run
// is about to create included.
GameFileGuard gameFilesOf(const GameFolder& folder, const GameFiles& files) {
  GameFileGuard guard;
  FileInfo info{};
  if (folder.folder.info(info).ok()) {
    guard.folder_device = info.device;
    guard.folder_inode = info.inode;
    guard.has_folder = true;
  }
  for (const std::string& name : {files.config, files.players}) {
    if (name.empty()) continue;
    guard.names.push_back({name, printableText(name)});
    guard.paths.push_back({joinPath(folder.path, name), printableText(name)});
    if (folder.folder.lookThrough(name, info).ok()) {
      guard.files.push_back({info.device, info.inode, printableText(name)});
    }
  }
  return guard;
}

ReplaceOptions replaceOptions(const RunSettings& settings,
                              const GameFolder& folder,
                              const GameFiles& files) {
  ReplaceOptions options;
  options.game = gameFilesOf(folder, files);
  options.on_warning = settings.warn;
  return options;
}

// Returns `error` with a hint at --drive when the folder it found missing
// lies right in the folder of drive `drive`: most often a --drive folder
// one level too high or too low.
FileError withDriveHint(const FileError& error, char drive,
                        const DriveMap& drives) {
  const std::string* folder = drive != 0 ? drives.folder(drive) : nullptr;
  if (folder == nullptr || error.kind() != ErrorKind::kNotFound ||
      error.subject().empty()) {
    return error;
  }
  std::string root =
      folder->front() == '/' ? *folder : joinPath(currentFolderPath(), *folder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (folderOf(error.subject()) != root) return error;
  const std::string letter(1, drive);
  return error.withMore("; is " + printableText(*folder) +
                        " the folder of drive " + letter + ": (--drive " +
                        letter + "=" + printableText(*folder) + ")?");
}

// The steps a run and --check share: the account, the game's files, the
// bulletin paths, and a plan for every output, checked before player.dat
// may be created.
Prepared prepare(GameFolder folder, const Account& account,
                 const RunSettings& settings) {
  const GameFiles files = findGameFiles(folder.folder, folder.shown);
  Prepared prepared{std::move(folder), account, files, {}, {},
                    std::nullopt,      {},      {}};
  findDrives(settings, account, prepared);
  const DriveMap& drives = prepared.drives;
  const std::string config = printableText(prepared.files.config);
  {
    // The DOS game's names, as the system names files.
    BulletinPaths items = readBulletinPaths(prepared.files.config);
    items.monochrome = nameFromDos(items.monochrome);
    items.colour = nameFromDos(items.colour);
    DosListings listings;
    const BulletinPath monochrome = resolveBulletinPath(
        items.monochrome, kSkippedItems + 1, drives, config, &listings);
    const BulletinPath colour = resolveBulletinPath(
        items.colour, kSkippedItems + 2, drives, config, &listings);
    const ReplaceOptions options =
        replaceOptions(settings, prepared.folder, prepared.files);
    const auto add = [&](std::vector<Output>& group, Format format,
                         const char* label, const std::string& as_read,
                         const std::string& path, const std::string& shown,
                         char drive) {
      // The bulletins are the configuration's choice, the web files root's
      // or the sysop's own.
      const bool from_game =
          format == Format::kMonochrome || format == Format::kColour;
      try {
        group.push_back({format, label, as_read,
                         planOutput({path, shown, from_game}, options)});
      } catch (const FileError& error) {
        throw withDriveHint(error, drive, drives);
      }
    };
    add(prepared.outputs, Format::kMonochrome, "Monochrome bulletin",
        items.monochrome, monochrome.path, monochrome.shown, monochrome.drive);
    add(prepared.outputs, Format::kColour, "Colour bulletin", items.colour,
        colour.path, colour.shown, colour.drive);
    try {
      if (settings.json) {
        add(prepared.web, Format::kJson, "JSON file", *settings.json,
            *settings.json, printableText(*settings.json), 0);
      }
      if (settings.html) {
        add(prepared.web, Format::kHtml, "Web page", *settings.html,
            *settings.html, printableText(*settings.html), 0);
      }
    } catch (const FileError& error) {
      prepared.web.clear();
      prepared.web_error = error;
    }
  }
  return prepared;
}

int readPlayers(const GameFiles& files, PlayerTable& table,
                IfMissing if_missing) {
  return loadPlayers(files.players, table, if_missing);
}

}  // namespace

std::string logHeader(std::time_t now, const std::string& folder,
                      const std::string& account) {
  std::string header =
      localTimeText(now) + " quorl-bulletin " QUORL_VERSION " in " + folder;
  if (!account.empty()) header += " as " + account;
  return header;
}

namespace {

// The account as the log's first line names it: its name, or its number.
std::string accountName(const Account& account) {
  return account.name.empty() ? "user " + std::to_string(account.uid)
                              : account.name;
}

// Returns `error` told that the bulletins are in place and the web files
// were left as they were.
FileError webFilesFailed(const FileError& error) {
  return error.withMore(
      "; the bulletins were replaced, the web files were not");
}

}  // namespace

void runBulletinMaker(Console& console, const RunSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const bool log = settings.log;
  GameFolder folder;
  Account account{};
  if (log) {
    // The first line names the account the run acts as; a run that fails
    // before it has one has the same line without it.
    try {
      folder = openGameFolder();
      account = becomeUserOf(folder, settings, true);
    } catch (...) {
      console.writeLine(logHeader(settings.now, currentFolderPath()));
      console.flush();
      throw;
    }
    console.writeLine(
        logHeader(settings.now, folder.shown, accountName(account)));
  } else {
    console.clear();
    console.moveTo(4, 22);
    console.setColours(3, 12);
    console.writeLine(
        centerLine("  Q U O R L   B u l l e t i n   M a k e r  "));
    console.writeLine("");
    console.setColours(6, 0);
    console.writeLine(kCreditLine);
    console.writeLine("");
    console.setColours(15, 1);
    console.writeLine(centerLine("S O R T I N G   P L A Y E R S"));
    console.setColours(7, 0);
  }
  console.flush();
  if (!log) {
    folder = openGameFolder();
    account = becomeUserOf(folder, settings, true);
  }

  Prepared prepared = prepare(std::move(folder), account, settings);
  PlayerTable table;
  const int count = readPlayers(prepared.files, table, IfMissing::kCreateEmpty);
  if (!prepared.files.players_exist && settings.warn) {
    const std::string name = printableText(prepared.files.players);
    settings.warn(name +
                  " did not exist; made it empty; the bulletins list "
                  "no players");
  }

  console.moveTo(13, 1);
  console.setColours(15, 0);
  if (log) {
    // A log names every file, where it lies.
    for (const auto* group : {&prepared.outputs, &prepared.web}) {
      for (const Output& output : *group) {
        console.writeLine("Now Writing " + output.plan.output.shown);
      }
    }
  } else {
    console.writeLine("Now Writing " +
                      printableText(prepared.outputs[0].as_read));
    console.writeLine("Now Writing " +
                      printableText(prepared.outputs[1].as_read));
  }
  console.setColours(7, 0);
  console.flush();
  int replaced = 0;
  int created = 0;
  int in_place = 0;

  const Page page = rankPage(table, count);
  const BulletinPair pair = composeBulletins(page);
  bool committed = false;  // the last group was put in place
  // Replaces one group of files together.
  const auto replaceGroup = [&](std::vector<Output>& group) {
    if (group.empty()) return;
    std::vector<OutputPlan> plans;
    for (Output& output : group) {
      output.plan.contents = render(output.format, page, pair, settings.now);
      plans.push_back(std::move(output.plan));
    }
    ReplaceOptions options =
        replaceOptions(settings, prepared.folder, prepared.files);
    options.on_wait = [&console](const std::string& lock) {
      console.writeLine("Waiting for the lock " + lock +
                        ", held by another process");
      console.flush();
    };
    options.on_in_use = [&console](const std::string& file) {
      console.writeLine("Waiting for " + file +
                        ", which another program holds open (at most " +
                        std::to_string(kInUseWait.count()) +
                        " seconds; Ctrl-C stops the run and keeps last "
                        "night's files)");
      console.flush();
    };
    try {
      replaceOutputs(plans, options);
    } catch (const FileError&) {
      committed = plans.front().committed;
      throw;
    }
    for (const OutputPlan& done : plans) {
      (done.kind == OutputKind::kReplace  ? replaced
       : done.kind == OutputKind::kCreate ? created
                                          : in_place)++;
    }
  };
  try {
    replaceGroup(prepared.outputs);
  } catch (const FileError& error) {
    // Put in place but perhaps not on disk: the web files wait for a run
    // that can be sure of the bulletins.
    if (committed && !prepared.web.empty()) {
      throw error.withMore("; the web files were not written");
    }
    throw;
  }
  try {
    if (prepared.web_error) throw *prepared.web_error;
    replaceGroup(prepared.web);
  } catch (const FileError& error) {
    throw webFilesFailed(error);
  }
  if (log) {
    const double seconds = std::chrono::duration<double>(
                               std::chrono::steady_clock::now() - started)
                               .count();
    char took[32];
    std::snprintf(took, sizeof took, "%.2f", seconds);
    std::string files = std::to_string(replaced) + " replaced, " +
                        std::to_string(created) + " created";
    if (in_place > 0) files += ", " + std::to_string(in_place) + " written";
    console.writeLine("Done: " + std::to_string(count) + " players read; " +
                      files + "; " + took + " seconds");
  }
  console.setColours(7, 0);
  console.flush();
}

CheckReport checkRun(const RunSettings& settings) {
  GameFolder folder = openGameFolder();
  const Account account = becomeUserOf(folder, settings, true);
  Prepared prepared = prepare(std::move(folder), account, settings);
  PlayerTable table;
  const int count = readPlayers(prepared.files, table, IfMissing::kReadAsEmpty);
  if (!prepared.files.players_exist) {
    if (const Status status = prepared.folder.folder.mayCreateFiles();
        !status.ok()) {
      throw FileError(printableText(prepared.files.players),
                      "cannot create: " + status.text() + " for " +
                          userName(runUser()) + " in " + prepared.folder.shown,
                      status.kind());
    }
  }
  for (const Output& output : prepared.outputs) probeOutput(output.plan);
  if (!prepared.web_error) {
    try {
      for (const Output& output : prepared.web) probeOutput(output.plan);
    } catch (const FileError& error) {
      prepared.web_error = error;
    }
  }

  std::string report =
      "Account: " + describeAccount(prepared.account) +
      (prepared.account.switched ? ", switched to from root" : "") + "\n";
  report += "Configuration: " + printableText(prepared.files.config) + "\n";
  for (const std::string& line : prepared.drive_lines) {
    report += "Drive " + line + "\n";
  }
  report += "Players: " + std::to_string(count) + " read from " +
            printableText(prepared.files.players);
  if (!prepared.files.players_exist) {
    report += ", which does not exist yet; a run creates it empty";
  }
  report += "\n";
  const auto tell = [&](const std::vector<Output>& group) {
    for (const Output& output : group) {
      const OutputKind kind = output.plan.kind;
      const char* how = kind == OutputKind::kCreate    ? "would create"
                        : kind == OutputKind::kReplace ? "would replace"
                                                       : "would write into";
      report += std::string(output.label) + ": " +
                printableText(output.as_read) + " " + how + " " +
                printableText(output.plan.target) + "\n";
    }
  };
  tell(prepared.outputs);
  if (prepared.web_error) {
    report += "Web files: would not be written: " +
              std::string(prepared.web_error->what()) + "\n";
    report +=
        "A run would replace the bulletins, then fail on the web "
        "files.\n";
    const FileError& error = *prepared.web_error;
    return {report, error.withMore("; a run would replace the bulletins "
                                   "but not the web files")};
  }
  tell(prepared.web);
  report += "A run would succeed.\n";
  return {report, std::nullopt};
}

std::string showBulletin(const RunSettings& settings, bool colour) {
  const GameFolder folder = openGameFolder();
  // It reads only the player file (as root, only root's with one name),
  // and writes nothing.
  becomeUserOf(folder, settings, false);
  const GameFiles files = findGameFiles(folder.folder, folder.shown);
  PlayerTable table;
  const int count = readPlayers(files, table, IfMissing::kReadAsEmpty);
  const BulletinPair pair = composeBulletins(rankPage(table, count));
  return cp437ToUtf8(colour ? pair.colour : pair.monochrome);
}

}  // namespace quorl
