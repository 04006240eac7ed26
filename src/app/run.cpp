#include "app/run.h"

#include <sys/stat.h>

#include <new>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "bulletin/html_page.h"
#include "bulletin/json_page.h"
#include "bulletin/output_file.h"
#include "bulletin/page_model.h"
#include "data/config_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "text/cp437.h"
#include "text/safe_text.h"
#include "text/text_format.h"

namespace quorl {
namespace {

// Runs `step`, turning a lack of memory into a failure that names `file`.
template <typename Step>
auto naming(const std::string& file, Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw FileError(file, "out of memory");
  }
}

struct RunFiles {
  BulletinPath monochrome;
  BulletinPath colour;
};

// Reads items 13 and 14 of the configuration and resolves them.
RunFiles readRunFiles(const RunSettings& settings) {
  const std::string config = printableText(configFilePath());
  return naming(config, [&] {
    const BulletinPaths items = readBulletinPaths();
    return RunFiles{resolveBulletinPath(items.monochrome, kSkippedItems + 1,
                                        settings.drives, config),
                    resolveBulletinPath(items.colour, kSkippedItems + 2,
                                        settings.drives, config)};
  });
}

int readPlayers(PlayerTable& table, IfMissing if_missing) {
  return naming(printableText(playerFilePath()),
                [&] { return loadPlayers(table, if_missing); });
}

// The outputs of a run, in the order they are written and replaced.
std::vector<OutputTarget> outputsOf(const RunFiles& files,
                                    const RunSettings& settings) {
  std::vector<OutputTarget> outputs = {
      {files.monochrome.path, files.monochrome.shown},
      {files.colour.path, files.colour.shown},
  };
  if (settings.json) {
    outputs.push_back({*settings.json, printableText(*settings.json)});
  }
  if (settings.html) {
    outputs.push_back({*settings.html, printableText(*settings.html)});
  }
  return outputs;
}

ReplaceOptions replaceOptions(const RunSettings& settings) {
  ReplaceOptions options;
  options.game_files = {configFilePath(), playerFilePath()};
  options.on_warning = settings.warn;
  return options;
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

  const RunFiles files = readRunFiles(settings);
  const std::vector<OutputTarget> outputs = outputsOf(files, settings);
  ReplaceOptions options = replaceOptions(settings);
  options.on_wait = [&console](const std::string& folder) {
    console.writeLine("Waiting for another run to finish writing in " + folder);
    console.flush();
  };
  // A target that cannot be written stops the run before player.dat is
  // created; the replacement checks each again.
  for (const OutputTarget& output : outputs) planOutput(output, options);
  PlayerTable table;
  const int count = readPlayers(table, IfMissing::kCreateEmpty);

  console.moveTo(13, 1);
  console.setColours(15, 0);
  console.writeLine("Now Writing " + printableText(files.monochrome.as_read));
  console.writeLine("Now Writing " + printableText(files.colour.as_read));
  console.setColours(7, 0);
  console.flush();

  naming(outputs.front().shown, [&] {
    const Page page = buildPage(table, count);
    const BulletinPair pair = composeBulletins(page);
    std::vector<std::string> extra;
    if (settings.json) extra.push_back(pageJson(page, settings.now));
    if (settings.html) extra.push_back(pageHtml(page, settings.now));
    std::vector<std::string_view> contents = {pair.monochrome, pair.colour};
    contents.insert(contents.end(), extra.begin(), extra.end());

    replaceOutputs(outputs, contents, options);
    return 0;
  });
  console.setColours(7, 0);
  console.flush();
}

std::string checkRun(const RunSettings& settings) {
  const std::string config = configFilePath();
  const RunFiles files = readRunFiles(settings);
  PlayerTable table;
  const std::string player_file = printableText(playerFilePath());
  const int count = readPlayers(table, IfMissing::kReadAsEmpty);

  std::string report = "Configuration: " + printableText(config) + "\n";
  report += "Players: " + std::to_string(count) + " read from " + player_file;
  {
    struct stat info {};
    if (::stat(playerFilePath().c_str(), &info) != 0) {
      report += ", which does not exist yet; a run creates it empty";
    }
  }
  report += "\n";

  struct Named {
    const char* label;
    std::string as_read;
  };
  std::vector<Named> names = {
      {"Monochrome bulletin", printableText(files.monochrome.as_read)},
      {"Colour bulletin", printableText(files.colour.as_read)}};
  if (settings.json)
    names.push_back({"JSON file", printableText(*settings.json)});
  if (settings.html)
    names.push_back({"Web page", printableText(*settings.html)});
  const std::vector<OutputTarget> outputs = outputsOf(files, settings);
  const ReplaceOptions options = replaceOptions(settings);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputPlan plan = planOutput(outputs[i], options);
    const char* how = plan.kind == OutputKind::kCreate    ? "would create"
                      : plan.kind == OutputKind::kReplace ? "would replace"
                                                          : "would write into";
    report += std::string(names[i].label) + ": " + names[i].as_read + " " +
              how + " " + printableText(plan.target) + "\n";
  }
  report += "A run would succeed.\n";
  return report;
}

std::string showBulletin(bool colour) {
  PlayerTable table;
  const int count = readPlayers(table, IfMissing::kReadAsEmpty);
  const BulletinPair pair = composeBulletins(buildPage(table, count));
  return cp437ToUtf8(colour ? pair.colour : pair.monochrome);
}

}  // namespace quorl
