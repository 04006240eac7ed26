#include "app/options.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "os/paths.h"
#include "text/ascii_case.h"

namespace quorl {
namespace {

// A --drive value as the system's sysops write one.
const char* driveExample(bool windows) {
  return windows ? "C=D:\\dosbox\\c" : "C=/srv/dos/c";
}

void addDrive(Options& options, const std::string& value, bool windows) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals + 1 == value.size()) {
    throw UsageError("--drive " + value + ": expected LETTER=FOLDER, such as " +
                     driveExample(windows));
  }
  if (equals != 1 || !isDriveLetter(value[0])) {
    throw UsageError("--drive " + value +
                     ": the drive letter must be one of A to Z");
  }
  if (options.drives.folder(value[0]) != nullptr) {
    throw UsageError("--drive " + value + ": drive " +
                     std::string(1, value[0]) + ": is given twice");
  }
  options.drives.set(value[0], nativePath(value.substr(2)));
}

// The long options' names: a bare word that is one of them is an option
// whose dashes were left out.
constexpr const char* kOptionNames[] = {
    "check", "show",  "help",      "version", "quiet",      "json",
    "html",  "drive", "directory", "user",    "dosbox-conf"};

// The number of single-letter edits (a letter left out, added, changed,
// or two letters swapped) that turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(
      a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The message for the unknown option `arg`: with the long option it was
// most likely meant to be, when one is within two edits of it.
std::string unknownOption(const std::string& arg) {
  const std::string name = arg.substr(0, arg.find('='));
  std::string best;
  std::size_t best_distance = 3;
  if (name.rfind("--", 0) == 0 && name.size() > 3) {
    for (const char* option : kOptionNames) {
      const std::size_t distance = editDistance(name.substr(2), option);
      if (distance < best_distance) {
        best = option;
        best_distance = distance;
      }
    }
  }
  if (best.empty()) return "unknown option " + arg;
  return "unknown option " + arg + "; did you mean --" + best + "?";
}

// The option that a word /WORD given where options take slashes names:
// an option's name, or its short letter, in any case; "" for none.
std::string slashOption(const std::string& arg) {
  const std::string word = arg.substr(1, arg.find('=') - 1);
  for (const char* name : kOptionNames) {
    if (equalIgnoringCase(word, name)) return "--" + std::string(name);
  }
  for (const auto& [letter, name] :
       {std::pair{"q", "-q"}, std::pair{"h", "-h"}, std::pair{"c", "-C"}}) {
    if (equalIgnoringCase(word, letter)) return name;
  }
  return "";
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args, bool slashes) {
  Options options;
  bool help = false;
  bool version = false;
  bool check = false;
  bool show = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // True when `arg` is the option `name`, alone or as "name=VALUE".
    const auto is = [&](const std::string& name) {
      return arg == name || arg.rfind(name + "=", 0) == 0;
    };
    // Returns the value of the option `name` (after "=" or the next
    // argument); `what` names it in messages. A value must be there, must
    // not be empty and must not start with "-", which is most often a
    // mistyped option.
    const auto value = [&](const std::string& name, const std::string& what) {
      std::string text;
      if (arg == name) {
        if (i + 1 >= args.size()) throw UsageError(name + " needs " + what);
        text = args[++i];
      } else {
        text = arg.substr(name.size() + 1);
      }
      if (text.empty()) throw UsageError(name + " needs " + what);
      if (text.front() == '-') {
        throw UsageError(name + " " + text + ": " + what +
                         " may not start with '-'; write ./" + text +
                         " for a file of that name");
      }
      // No Windows file name holds a double quote: the command line had
      // a folder quoted with a backslash before its closing quote, which
      // Windows reads as a quote in the name, taking the words after it.
      if (slashes && text.find('"') != std::string::npos) {
        throw UsageError(name + " " + text + ": " + what +
                         " cannot hold '\"'; remove the backslash before "
                         "the closing quote");
      }
      return text;
    };
    if (arg == "--help" || arg == "-h" ||
        (slashes && (arg == "/?" || arg == "-?"))) {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--show") {
      show = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (is("--drive")) {
      addDrive(options,
               value("--drive", std::string("LETTER=FOLDER, such as ") +
                                    driveExample(slashes)),
               slashes);
    } else if (is("--dosbox-conf")) {
      options.dosbox_conf = nativePath(value("--dosbox-conf", "a FILE"));
    } else if (is("--json")) {
      options.json = nativePath(value("--json", "a FILE"));
    } else if (is("--html")) {
      options.html = nativePath(value("--html", "a FILE"));
    } else if (is("--user")) {
      options.user = value("--user", "a user NAME");
    } else if (arg == "-C" || is("--directory")) {
      options.directory =
          nativePath(value(arg == "-C" ? "-C" : "--directory", "a folder DIR"));
    } else if (arg.rfind("-C", 0) == 0) {
      // -CDIR, as make and git take it.
      options.directory = nativePath(arg.substr(2));
    } else if (!arg.empty() && arg.front() == '-') {
      throw UsageError(unknownOption(arg));
    } else {
      for (const char* name : kOptionNames) {
        if (arg == name) {
          throw UsageError(arg + " is not an option; did you mean --" + arg +
                           "?");
        }
      }
      const std::string meant = slashes && arg.size() > 1 && arg.front() == '/'
                                    ? slashOption(arg)
                                    : "";
      if (!meant.empty()) {
        throw UsageError(arg + " is not an option; did you mean " + meant +
                         "?");
      }
      options.ignored.push_back(arg);
    }
  }
  if (help) {
    options.action = Action::kHelp;
  } else if (version) {
    options.action = Action::kVersion;
  } else if (check && show) {
    throw UsageError("--check and --show do not go together");
  } else if (check) {
    options.action = Action::kCheck;
  } else if (show) {
    options.action = Action::kShow;
  }
  return options;
}

}  // namespace quorl
