#include "app/options.h"

namespace quorl {
namespace {

void addDrive(Options& options, const std::string& value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals + 1 == value.size()) {
    throw UsageError("--drive " + value +
                     ": expected LETTER=FOLDER, such as C=/srv/dos/c");
  }
  if (equals != 1 || !isDriveLetter(value[0])) {
    throw UsageError("--drive " + value +
                     ": the drive letter must be one of A to Z");
  }
  options.drives.set(value[0], value.substr(2));
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options options;
  bool help = false;
  bool version = false;
  bool check = false;
  bool show = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns the value of an option that takes one: after "=" or the next
    // argument.
    const auto value =
        [&](const std::string& name) -> std::optional<std::string> {
      if (arg == name) {
        if (i + 1 >= args.size()) return std::nullopt;
        return args[++i];
      }
      if (arg.rfind(name + "=", 0) == 0) return arg.substr(name.size() + 1);
      return std::nullopt;
    };
    const auto takes = [&](const std::string& name) {
      return arg == name || arg.rfind(name + "=", 0) == 0;
    };
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--show") {
      show = true;
    } else if (takes("--drive")) {
      const std::optional<std::string> drive = value("--drive");
      if (!drive)
        throw UsageError("--drive needs LETTER=FOLDER, such as C=/srv/dos/c");
      addDrive(options, *drive);
    } else if (takes("--json") || takes("--html")) {
      const std::string name = arg.substr(0, 6);
      const std::optional<std::string> file = value(name);
      if (!file || file->empty()) throw UsageError(name + " needs a FILE");
      (name == "--json" ? options.json : options.html) = *file;
    } else {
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
