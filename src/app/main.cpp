// quorl-bulletin: ranks the players of a Quorl game and writes the board's
// two top-10 bulletins. Run in the game's folder.
#include <unistd.h>

#include <cerrno>
#include <csignal>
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
#include "data/file_error.h"
#include "text/safe_text.h"

namespace {

constexpr char kUsage[] =
    "Usage: quorl-bulletin [--drive LETTER=FOLDER]... [--json FILE] "
    "[--html FILE]\n"
    "       quorl-bulletin --check | --show | --help | --version\n"
    "\n"
    "Run in the folder of a Quorl game. Reads quorl.cnf, whose items 13 and "
    "14\n"
    "name the two bulletins, and player.dat; ranks the players in money and\n"
    "nine poker hands; writes the monochrome bulletin (item 13) and the ANSI\n"
    "colour bulletin (item 14). All files of a run are replaced together, or\n"
    "none when anything fails.\n"
    "\n"
    "  --drive C=FOLDER  the Linux folder of DOS drive C:, for DOS paths such "
    "as\n"
    "                    C:\\BBS\\QUORL.ANS in items 13 and 14; may be "
    "repeated\n"
    "  --json FILE       also write the lists as JSON to FILE\n"
    "  --html FILE       also write the lists as a web page to FILE\n"
    "  --check           read and check everything a run would use, show "
    "what\n"
    "                    it would write where, and write nothing\n"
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
    "Other arguments are ignored with a warning.\n"
    "Exit status: 0 on success, 1 when a file could not be read or written,\n"
    "2 for an option given wrongly.\n"
    "See quorl-bulletin(1) for DOS paths, the files and their layout.\n";

// Prints `text` on standard output and returns the exit status.
int printAndExit(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "quorl-bulletin: standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

void warn(const std::string& line) {
  std::fprintf(stderr, "quorl-bulletin: warning: %s\n",
               quorl::printableText(line).c_str());
}

int fail(const std::string& message) {
  std::fprintf(stderr, "quorl-bulletin: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  quorl::Options options;
  try {
    options =
        quorl::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const quorl::UsageError& error) {
    std::fprintf(stderr, "quorl-bulletin: %s; see 'quorl-bulletin --help'\n",
                 quorl::printableText(error.what()).c_str());
    return 2;
  }
  if (options.action == quorl::Action::kHelp) return printAndExit(kUsage);
  if (options.action == quorl::Action::kVersion) {
    return printAndExit("quorl-bulletin " QUORL_VERSION "\n");
  }
  for (const std::string& arg : options.ignored) {
    warn("ignoring argument \"" + arg + "\"; see 'quorl-bulletin --help'");
  }

  // A reader that goes away (a pager quit early) is no reason to stop the
  // run: the screen's writes then just fail.
  std::signal(SIGPIPE, SIG_IGN);

  const quorl::ConsoleMode mode =
      quorl::chooseConsoleMode(::isatty(STDOUT_FILENO) == 1,
                               std::getenv("TERM"), std::getenv("NO_COLOR"));
  quorl::RunSettings settings;
  settings.drives = options.drives;
  settings.json = options.json;
  settings.html = options.html;
  settings.now = std::time(nullptr);
  settings.warn = warn;

  try {
    if (options.action == quorl::Action::kCheck) {
      return printAndExit(quorl::checkRun(settings));
    }
    if (options.action == quorl::Action::kShow) {
      const bool colour = mode == quorl::ConsoleMode::kColour;
      // The colour bulletin never resets its colours; the terminal needs it.
      return printAndExit(quorl::showBulletin(colour) +
                          (colour ? "\x1b[0m" : ""));
    }
  } catch (const quorl::FileError& error) {
    return fail(error.what());
  } catch (const std::bad_alloc&) {
    return fail(".: out of memory");
  }

  quorl::Console console(mode, STDOUT_FILENO);
  int status = 0;
  std::string failure;
  try {
    quorl::runBulletinMaker(console, settings);
  } catch (const quorl::FileError& error) {
    failure = error.what();
    status = 1;
  } catch (const std::exception& error) {
    // Every step names its file; this names the game folder for anything
    // else.
    failure = std::string(".: ") + error.what();
    status = 1;
  }
  console.resetColours();
  console.flush();
  if (status != 0) fail(failure);
  return status;
}
