// quorl-bulletin: ranks the players of a Quorl game and writes the board's
// two top-10 bulletins. Run in the game's folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/options.h"
#include "app/run.h"
#include "os/file_error.h"
#include "os/privilege.h"
#include "os/process.h"
#include "os/temp_files.h"
#include "os/trusted_path.h"
#include "text/safe_text.h"

namespace {

constexpr char kUsageHead[] =
    "Usage: quorl-bulletin [-C DIR] [--user NAME] [--drive LETTER=FOLDER]...\n"
    "                      [--dosbox-conf FILE] [--json FILE] [--html FILE] "
    "[-q]\n"
    "                      [--check | --show]\n"
    "       quorl-bulletin --help | --version\n"
    "\n"
    "Run in the folder of a Quorl game. Reads quorl.cnf, whose items 13 and "
    "14\n"
    "name the two bulletins, and player.dat; ranks the players in money and\n"
    "nine poker hands; writes the monochrome bulletin (item 13) and the ANSI\n"
    "colour bulletin (item 14), both together or neither when anything "
    "fails,\n"
    "then the web files.\n"
    "\n"
    "  -C, --directory DIR\n"
    "                    run on the game in DIR, as if started there\n"
    "  --user NAME       run as root: act as NAME (default: the owner of the\n"
    "                    game folder); run as anyone else: only oneself\n"
    "  --drive C=FOLDER  the Linux folder of DOS drive C:, for DOS paths such "
    "as\n"
    "                    C:\\BBS\\QUORL.ANS in items 13 and 14; may be "
    "repeated\n";

// The options that read the same on every system.
constexpr char kSharedOptions[] =
    "  --dosbox-conf FILE\n"
    "                    the drives that the mount lines of DOSBox's "
    "[autoexec]\n"
    "                    section give, where --drive gives none\n"
    "  --json FILE       also write the lists as JSON to FILE\n"
    "  --html FILE       also write the lists as a web page to FILE\n"
    "                    (relative paths are taken from the game's folder)\n"
    "  -q, --quiet       print nothing on success; warnings and errors "
    "still\n"
    "                    go to standard error\n"
    "  --check           read and check everything a run would use, show "
    "what\n"
    "                    it would write where, and write nothing\n";

constexpr char kUsageTail[] =
    "  --show            print the bulletin a run would write (colour on a\n"
    "                    terminal, else monochrome) in UTF-8; write nothing\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "The JSON file holds \"players\" (records read), \"generated\" (UTC "
    "time) and\n"
    "\"lists\": ten lists with \"category\", \"title\" and \"rows\", each "
    "row either\n"
    "{\"position\", \"name\", \"score\"} or {\"open\": true}.\n"
    "\n"
    "Run as root, the program acts as the game folder's owner (or --user)\n"
    "from the start, and follows links only of that user or root; a run\n"
    "that stays root uses only folders that root alone can write.\n"
    "When standard output is not a terminal, a run writes a log: a dated\n"
    "first line, each file written, and a closing line.\n"
    "Words that are not options, such as a node number, are ignored with a\n"
    "warning; an unknown option, or an option's name without its dashes\n"
    "(check), is an error.\n"
    "Exit status: 0 on success, 1 when a file could not be read or written,\n"
    "2 for an option given wrongly.\n"
    "See quorl-bulletin(1) for DOS paths, the files and their layout.\n";

// The same help, written for Windows: its paths, its scheduler and its
// log, and no root.
constexpr char kWindowsUsageHead[] =
    "Usage: quorl-bulletin [-C DIR] [--drive LETTER=FOLDER]...\n"
    "                      [--dosbox-conf FILE] [--json FILE] [--html FILE] "
    "[-q]\n"
    "                      [--check | --show]\n"
    "       quorl-bulletin --help | /? | --version\n"
    "\n"
    "Run in the folder of a Quorl game. Reads QUORL.CNF, whose items 13 and "
    "14\n"
    "name the two bulletins, and PLAYER.DAT; ranks the players in money and\n"
    "nine poker hands; writes the monochrome bulletin (item 13) and the ANSI\n"
    "colour bulletin (item 14), both together or neither when anything "
    "fails,\n"
    "then the web files.\n"
    "\n"
    "  -C, --directory DIR\n"
    "                    run on the game in DIR, as if started there, such "
    "as\n"
    "                    C:\\BBS\\DOORS\\QUORL or \\\\bbsserver\\doors\\QUORL\n"
    "  --drive C=FOLDER  the Windows folder of DOSBox's drive C: (its \"mount "
    "c\"\n"
    "                    line), for DOS paths such as C:\\BBS\\QUORL.ANS in "
    "items\n"
    "                    13 and 14; may be repeated. Without it a drive "
    "letter\n"
    "                    is Windows's own.\n";

constexpr char kWindowsUsageTail[] =
    "  --show            print the bulletin a run would write; write "
    "nothing\n"
    "  -h, --help, /?    show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Examples:\n"
    "  quorl-bulletin -C D:\\dosbox\\c\\DOORS\\QUORL --drive C=D:\\dosbox\\c "
    "--check\n"
    "  quorl-bulletin -C C:\\BBS\\DOORS\\QUORL --html "
    "C:\\inetpub\\wwwroot\\quorl\\index.html\n"
    "\n"
    "When standard output is no console (the Task Scheduler, a batch file's\n"
    "\">> nightly.log\"), a run writes a log: a dated first line, each file\n"
    "written, and a closing line. A failed run is also written to the\n"
    "Application event log (source quorl-bulletin).\n"
    "Options start with -- (or -); /check and the like are refused.\n"
    "Exit status: 0 on success, 1 when a file could not be read or written,\n"
    "2 for an option given wrongly.\n"
    "See README.txt beside the program for the set-up, the Task Scheduler\n"
    "and DOSBox.\n";

// Returns `text` with each line ending as the system's lines end.
std::string withLineEnds(const std::string& text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += quorl::lineEnd();
    } else {
      lines += c;
    }
  }
  return lines;
}

// Prints `text` on standard output and returns the exit status. On a
// terminal it goes as the screen does (a Windows console that takes no
// escape sequences draws them).
int printAndExit(const std::string& text) {
  if (quorl::isTerminal(quorl::kStandardOutput)) {
    std::fflush(stdout);
    quorl::writeToTerminal(quorl::kStandardOutput, text);
    return 0;
  }
  const quorl::Status written = quorl::writeStandardOutput(text);
  // A reader that has read enough (--show | head) ends the output quietly,
  // as it ends other tools.
  if (written.ok() || written.kind() == quorl::ErrorKind::kNoReader) return 0;
  std::fprintf(stderr, "quorl-bulletin: standard output: %s\n",
               written.text().c_str());
  return 1;
}

void warn(const std::string& line) {
  std::fprintf(stderr, "quorl-bulletin: warning: %s\n",
               quorl::terminalText(line).c_str());
}

int fail(const std::string& message) {
  const std::string line = "quorl-bulletin: " + quorl::terminalText(message);
  std::fprintf(stderr, "%s\n", line.c_str());
  // Where the system keeps a log of failures (Windows), there too, as cron
  // mails a failed run on Linux.
  quorl::reportFailure(line);
  return 1;
}

// Everything after the options, in one straight line; throws at the first
// failure.
int realMain(const quorl::Options& options) {
  if (options.action == quorl::Action::kHelp) {
    const bool windows = quorl::systemKind() == quorl::SystemKind::kWindows;
    return printAndExit(withLineEnds(
        std::string(windows ? kWindowsUsageHead : kUsageHead) + kSharedOptions +
        (windows ? kWindowsUsageTail : kUsageTail)));
  }
  if (options.action == quorl::Action::kVersion) {
    return printAndExit(withLineEnds("quorl-bulletin " QUORL_VERSION "\n"));
  }
  quorl::checkUserOption(options.user);
  for (const std::string& arg : options.ignored) {
    warn("ignoring argument \"" + arg + "\"; see 'quorl-bulletin --help'");
  }
  // A reader that goes away (a pager quit early) is no reason to stop the
  // run: the screen's writes then just fail; a file size limit fails a
  // write, which is reported as any other.
  quorl::ignoreSignalsThatKillWrites();
  const bool is_terminal = quorl::isTerminal(quorl::kStandardOutput);
  const quorl::ConsoleMode mode = quorl::chooseConsoleMode(
      is_terminal, quorl::terminalType(), std::getenv("NO_COLOR"));
  const std::time_t now = std::time(nullptr);
  const bool logging =
      options.action == quorl::Action::kRun && !is_terminal && !options.quiet;
  if (options.action == quorl::Action::kRun) {
    // From here a stopping signal says so; until the new files are in
    // place, it also removes them. On a colour terminal (Ctrl-C) it first
    // gives the terminal its colours back.
    if (mode == quorl::ConsoleMode::kColour && !options.quiet) {
      quorl::resetTerminalOnStop("\x1b[0m\r\n");
    }
    quorl::installCleanupHandlers();
  }
  if (options.directory) {
    try {
      quorl::enterFolder(*options.directory,
                         quorl::printableText(*options.directory));
    } catch (const quorl::FileError&) {
      // A log's failed run has the same first line as any other.
      if (logging) {
        quorl::Console header(mode, quorl::kStandardOutput);
        header.writeLine(quorl::logHeader(now, *options.directory));
        header.flush();
      }
      throw;
    }
  }

  quorl::RunSettings settings;
  settings.drives = options.drives;
  settings.dosbox_conf = options.dosbox_conf;
  settings.json = options.json;
  settings.html = options.html;
  settings.user = options.user;
  settings.now = now;
  settings.quiet = options.quiet;
  settings.log = !is_terminal;
  settings.warn = warn;
  if (options.action == quorl::Action::kCheck) {
    const quorl::CheckReport report = quorl::checkRun(settings);
    const int status =
        printAndExit(withLineEnds(quorl::terminalLines(report.text)));
    if (report.failure) return fail(report.failure->what());
    return status;
  }
  if (options.action == quorl::Action::kShow) {
    const bool colour = mode == quorl::ConsoleMode::kColour;
    // The colour bulletin never resets its colours; the terminal needs it.
    return printAndExit(quorl::showBulletin(settings, colour) +
                        (colour ? "\x1b[0m" : ""));
  }
  quorl::Console console(mode, options.quiet ? -1 : quorl::kStandardOutput);
  try {
    quorl::runBulletinMaker(console, settings);
  } catch (...) {
    console.resetColours();
    console.flush();
    throw;
  }
  console.resetColours();
  console.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  quorl::openStandardDescriptors();
  // However the run ends, the console gets back what the run changed.
  struct ConsoleGuard {
    ~ConsoleGuard() { quorl::restoreConsole(); }
  } console_guard;
  try {
    return realMain(quorl::parseOptions(quorl::programArguments(argc, argv),
                                        quorl::optionsTakeSlashes()));
  } catch (const quorl::UsageError& error) {
    // A message that ends in a question ("did you mean --check?") is
    // followed by a sentence of its own.
    const std::string message = quorl::terminalText(error.what());
    const bool question = !message.empty() && message.back() == '?';
    std::fprintf(stderr, "quorl-bulletin: %s%s\n", message.c_str(),
                 question ? " See 'quorl-bulletin --help'."
                          : "; see 'quorl-bulletin --help'");
    return 2;
  } catch (const quorl::FileError& error) {
    return fail(error.what());
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& error) {
    // Every step names its file; anything else is said as it is.
    return fail(error.what());
  }
}
