// quorl-bulletin: ranks the players of a Quorl game and writes the board's
// two top-10 bulletins. Run in the game's folder; takes no arguments.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/console.h"
#include "app/run.h"
#include "text/safe_text.h"

namespace {

constexpr char kUsage[] =
    "Usage: quorl-bulletin [--help | --version]\n"
    "\n"
    "Run in the folder of a Quorl game. Reads quorl.cnf, whose items 13 and "
    "14\n"
    "name the two bulletins, and player.dat; ranks the players in money and\n"
    "nine poker hands; writes the monochrome bulletin (item 13) and the ANSI\n"
    "colour bulletin (item 14), each replaced only when both are complete.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status is 0 when both bulletins were written, 1 otherwise.\n"
    "See quorl-bulletin(1) for the files and their layout.\n";

// Prints `text` on standard output and returns the exit status.
int printAndExit(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "quorl-bulletin: standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "-h") == 0) {
      return printAndExit(kUsage);
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      return printAndExit("quorl-bulletin " QUORL_VERSION "\n");
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr,
                 "quorl-bulletin: warning: ignoring argument \"%s\"; the "
                 "program takes none\n",
                 quorl::printableText(argv[i]).c_str());
  }

  // A reader that goes away (a pager quit early) is no reason to stop the
  // run: the screen's writes then just fail.
  std::signal(SIGPIPE, SIG_IGN);

  quorl::Console console(
      quorl::chooseConsoleMode(::isatty(STDOUT_FILENO) == 1,
                               std::getenv("TERM"), std::getenv("NO_COLOR")),
      STDOUT_FILENO);
  int status = 0;
  std::string failure;
  try {
    quorl::runBulletinMaker(console);
  } catch (const std::exception& error) {
    failure = error.what();
    status = 1;
  }
  console.resetColours();
  console.flush();
  if (status != 0)
    std::fprintf(stderr, "quorl-bulletin: %s\n", failure.c_str());
  return status;
}
