// The command line.
#ifndef QUORL_APP_OPTIONS_H_
#define QUORL_APP_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "data/dos_path.h"
#include "os/file_error.h"

namespace quorl {

enum class Action {
  kRun,      // write the outputs
  kCheck,    // --check: read and check everything, write nothing
  kShow,     // --show: print the bulletin, write nothing
  kHelp,     // --help
  kVersion,  // --version
};

struct Options {
  Action action = Action::kRun;
  DriveMap drives;  // --drive LETTER=FOLDER
  // --dosbox-conf FILE: DOSBox's configuration, whose mounts give drives.
  std::optional<std::string> dosbox_conf;
  std::optional<std::string> json;  // --json FILE
  std::optional<std::string> html;  // --html FILE
  std::optional<std::string> user;  // --user NAME: the account to run as
  // -C DIR, --directory DIR: the game's folder, when not the current one.
  std::optional<std::string> directory;
  bool quiet = false;  // -q, --quiet: print nothing on success
  // Arguments the program does not know: a board's event may pass a node
  // number or a drop file, which are warned about and ignored.
  std::vector<std::string> ignored;
};

// Returns the options of `args` (the arguments after the program's name).
// --help and --version win over everything else; arguments that do not
// start with "-" are collected in `ignored`, but for an option's name
// without its dashes ("check"), which is most often a mistyped option and
// must not start a real run. Throws UsageError for such a word, an
// unknown option, an option without its value or with a value that starts
// with "-", a --drive value that is not LETTER=FOLDER with a letter A to Z,
// a drive given twice, or both --check and --show. With `slashes` (as on
// Windows), /? and -? ask for help, /WORD for an option's name in any
// case (/check, /Q) is an option given wrongly, and a path that holds a
// double quote (what Windows makes of "C:\DIR\" --check) is refused.
Options parseOptions(const std::vector<std::string>& args,
                     bool slashes = false);

}  // namespace quorl

#endif  // QUORL_APP_OPTIONS_H_
