#include "app/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "app/privilege.h"
#include "bulletin/bulletin_writer.h"
#include "bulletin/html_page.h"
#include "bulletin/json_page.h"
#include "bulletin/page_model.h"
#include "data/config_file.h"
#include "data/game_file.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "os/file_error.h"
#include "replace/replace_outputs.h"
#include "text/cp437.h"
#include "text/safe_text.h"
#include "text/text_format.h"

namespace quorl {
namespace {

// Runs `step`, turning a lack of memory into a failure that names `file`:
// the one place where running out of memory is reported, but for main's
// last resort.
template <typename Step>
auto naming(const std::string& file, Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw FileError(file, "out of memory");
  }
}

// Returns the absolute path of the current folder, the game's.
std::string gameFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      throw RunError(std::string("cannot tell which folder is the current "
                                 "one: ") +
                     std::strerror(errno));
    }
    buffer.resize(buffer.size() * 2);
  }
  return printableText(buffer.data());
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
      return pageHtml(page, now);
  }
  return "";
}

// Everything a run finds before it loads the players and writes.
struct Prepared {
  Account account;
  GameFiles files;
  std::vector<Output> outputs;  // in the order they are written
};

// The game's files that exist, which no output may be.
std::vector<ProtectedFile> gameFilesOf(const GameFiles& files) {
  std::vector<ProtectedFile> protected_files;
  for (const std::string& name : {files.config, files.players}) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) {
      protected_files.push_back(
          {info.st_dev, info.st_ino, printableText(name)});
    }
  }
  return protected_files;
}

ReplaceOptions replaceOptions(const RunSettings& settings,
                              const GameFiles& files) {
  ReplaceOptions options;
  options.game_files = gameFilesOf(files);
  options.on_warning = settings.warn;
  return options;
}

// The steps a run and --check share: the account, the game's files, the
// bulletin paths, and a plan for every output, checked before player.dat
// may be created.
Prepared prepare(const RunSettings& settings) {
  const std::string folder = gameFolder();
  Prepared prepared{
      becomeGameUser(folder, settings.user), findGameFiles(folder), {}};
  const std::string config = printableText(prepared.files.config);
  naming(config, [&] {
    const BulletinPaths items = readBulletinPaths(prepared.files.config);
    const BulletinPath monochrome = resolveBulletinPath(
        items.monochrome, kSkippedItems + 1, settings.drives, config);
    const BulletinPath colour = resolveBulletinPath(
        items.colour, kSkippedItems + 2, settings.drives, config);
    const ReplaceOptions options = replaceOptions(settings, prepared.files);
    const auto add = [&](Format format, const char* label,
                         const std::string& as_read, const std::string& path,
                         const std::string& shown) {
      prepared.outputs.push_back(
          {format, label, as_read, planOutput({path, shown}, options)});
    };
    add(Format::kMonochrome, "Monochrome bulletin", items.monochrome,
        monochrome.path, monochrome.shown);
    add(Format::kColour, "Colour bulletin", items.colour, colour.path,
        colour.shown);
    if (settings.json) {
      add(Format::kJson, "JSON file", *settings.json, *settings.json,
          printableText(*settings.json));
    }
    if (settings.html) {
      add(Format::kHtml, "Web page", *settings.html, *settings.html,
          printableText(*settings.html));
    }
    return 0;
  });
  return prepared;
}

int readPlayers(const GameFiles& files, PlayerTable& table,
                IfMissing if_missing) {
  return naming(printableText(files.players),
                [&] { return loadPlayers(files.players, table, if_missing); });
}

}  // namespace

void runBulletinMaker(Console& console, const RunSettings& settings) {
  console.clear();
  console.moveTo(4, 22);
  console.setColours(3, 12);
  console.writeLine(centerLine("  Q U O R L   B u l l e t i n   M a k e r  "));
  console.writeLine("");
  console.setColours(6, 0);
  console.writeLine(kCreditLine);
  console.writeLine("");
  console.setColours(15, 1);
  console.writeLine(centerLine("S O R T I N G   P L A Y E R S"));
  console.setColours(7, 0);
  console.flush();

  Prepared prepared = prepare(settings);
  PlayerTable table;
  const int count = readPlayers(prepared.files, table, IfMissing::kCreateEmpty);

  console.moveTo(13, 1);
  console.setColours(15, 0);
  console.writeLine("Now Writing " +
                    printableText(prepared.outputs[0].as_read));
  console.writeLine("Now Writing " +
                    printableText(prepared.outputs[1].as_read));
  console.setColours(7, 0);
  console.flush();

  const std::string first = prepared.outputs.front().plan.output.shown;
  naming(first, [&] {
    const Page page = rankPage(table, count);
    const BulletinPair pair = composeBulletins(page);
    std::vector<Replacement> replacements;
    for (Output& output : prepared.outputs) {
      replacements.push_back({std::move(output.plan),
                              render(output.format, page, pair, settings.now)});
    }
    ReplaceOptions options = replaceOptions(settings, prepared.files);
    options.on_wait = [&console](const std::string& folder) {
      console.writeLine("Waiting for another run to finish writing in " +
                        folder);
      console.flush();
    };
    replaceOutputs(replacements, options);
    return 0;
  });
  console.setColours(7, 0);
  console.flush();
}

std::string checkRun(const RunSettings& settings) {
  const Prepared prepared = prepare(settings);
  PlayerTable table;
  const int count = readPlayers(prepared.files, table, IfMissing::kReadAsEmpty);

  std::string report =
      "Account: " + describeAccount(prepared.account) +
      (prepared.account.switched ? ", switched to from root" : "") + "\n";
  report += "Configuration: " + printableText(prepared.files.config) + "\n";
  report += "Players: " + std::to_string(count) + " read from " +
            printableText(prepared.files.players);
  if (!prepared.files.players_exist) {
    report += ", which does not exist yet; a run creates it empty";
  }
  report += "\n";
  for (const Output& output : prepared.outputs) {
    const OutputKind kind = output.plan.kind;
    const char* how = kind == OutputKind::kCreate    ? "would create"
                      : kind == OutputKind::kReplace ? "would replace"
                                                     : "would write into";
    report += std::string(output.label) + ": " + printableText(output.as_read) +
              " " + how + " " + printableText(output.plan.target) + "\n";
  }
  report += "A run would succeed.\n";
  return report;
}

std::string showBulletin(const RunSettings& settings, bool colour) {
  const std::string folder = gameFolder();
  becomeGameUser(folder, settings.user);
  const GameFiles files = findGameFiles(folder, false);
  PlayerTable table;
  const int count = readPlayers(files, table, IfMissing::kReadAsEmpty);
  const BulletinPair pair = composeBulletins(rankPage(table, count));
  return cp437ToUtf8(colour ? pair.colour : pair.monochrome);
}

}  // namespace quorl
