#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

// Where options take slashes (Windows), /? asks for help, an option's name
// after a slash is an option given wrongly, and a path that holds a double
// quote (a quoted folder ending in a backslash) is refused.
TEST(ParseOptions, SlashesWhereTheSystemTakesThem) {
  struct Case {
    std::vector<std::string> args;
    bool slashes;
    const char* error;  // "" when the options are taken
    Action action;
  };
  const Case cases[] = {
      {{"/?"}, true, "", Action::kHelp},
      {{"-?"}, true, "", Action::kHelp},
      {{"/check"},
       true,
       "/check is not an option; did you mean --check?",
       Action::kRun},
      {{"/SHOW"},
       true,
       "/SHOW is not an option; did you mean --show?",
       Action::kRun},
      {{"/q"}, true, "/q is not an option; did you mean -q?", Action::kRun},
      {{"/Version"},
       true,
       "/Version is not an option; did you mean --version?",
       Action::kRun},
      {{"-C", "C:\\BBS\\My Doors\\QUORL\" --check"},
       true,
       "-C C:\\BBS\\My Doors\\QUORL\" --check: a folder DIR cannot hold '\"'; "
       "remove the backslash before the closing quote",
       Action::kRun},
      {{"--json=C:\\web\\\" x"},
       true,
       "--json C:\\web\\\" x: a FILE cannot hold '\"'; remove the backslash "
       "before the closing quote",
       Action::kRun},
      {{"/node7"}, true, "", Action::kRun},  // no option's name: ignored
      {{"/?"}, false, "", Action::kRun},     // POSIX: a word, ignored
      {{"-C", "dir\"x"}, false, "", Action::kRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    try {
      const Options options = parseOptions(c.args, c.slashes);
      EXPECT_EQ(std::string(c.error), "");
      EXPECT_EQ(options.action, c.action);
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace quorl
