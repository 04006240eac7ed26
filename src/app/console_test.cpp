#include "app/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "os/process.h"
#include "os/testing/fixtures.h"
#include "os/unique_fd.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

TEST(ChooseConsoleMode, DecidesFromTerminalTermAndNoColor) {
  struct Case {
    bool terminal;
    const char* term;
    const char* no_color;
    ConsoleMode mode;
  };
  const Case cases[] = {
      {true, "xterm-256color", nullptr, ConsoleMode::kColour},
      {true, "ansi", "", ConsoleMode::kColour},  // empty NO_COLOR is unset
      {true, "xterm", "1", ConsoleMode::kLayout},
      {true, "dumb", nullptr, ConsoleMode::kPlain},
      {true, nullptr, nullptr, ConsoleMode::kPlain},
      {true, "", nullptr, ConsoleMode::kPlain},
      {false, "xterm", nullptr, ConsoleMode::kPlain},
      {false, "xterm", "1", ConsoleMode::kPlain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseConsoleMode(c.terminal, c.term, c.no_color), c.mode)
        << "terminal " << c.terminal << ", TERM " << (c.term ? c.term : "unset")
        << ", NO_COLOR " << (c.no_color ? c.no_color : "unset");
  }
}

TEST(ColourSequence, MapsTheTextPaletteToSgr) {
  struct Case {
    int fg, bg;
    const char* sequence;
  };
  const Case cases[] = {
      {7, 0, "\x1b[0;37;40m"},    // white on black
      {3, 12, "\x1b[0;36;101m"},  // cyan on light red
      {6, 0, "\x1b[0;33;40m"},    // brown on black
      {15, 1, "\x1b[0;97;44m"},   // bright white on blue
      {15, 0, "\x1b[0;97;40m"},   {4, 1, "\x1b[0;31;44m"},  // red, not blue
      {8, 9, "\x1b[0;90;104m"},  // grey on light blue
      {14, 13, "\x1b[0;93;105m"}, {10, 11, "\x1b[0;92;106m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourSequence(c.fg, c.bg), c.sequence) << c.fg << " on " << c.bg;
  }
}

std::string drawWith(ConsoleMode mode) {
  const testing::TempDir dir;
  {
    const auto file = testing::createForWriting(dir / "screen");
    Console console(mode, file.get());
    console.clear();
    console.moveTo(13, 1);
    console.setColours(15, 0);
    console.writeLine("Now Writing x");
    console.resetColours();
    console.flush();
  }
  return testing::readFile(dir / "screen");
}

// A log's lines end as the system's do (CR LF on Windows); a terminal's in
// CR LF, in case it is in raw mode.
TEST(Console, EachModeWritesOnlyWhatItMay) {
  EXPECT_EQ(drawWith(ConsoleMode::kPlain),
            std::string("Now Writing x") + lineEnd());
  EXPECT_EQ(drawWith(ConsoleMode::kLayout),
            "\x1b[2J\x1b[H\x1b[13;1HNow Writing x\r\n");
  EXPECT_EQ(drawWith(ConsoleMode::kColour),
            "\x1b[2J\x1b[H\x1b[13;1H\x1b[0;97;40mNow Writing x\r\n\x1b[0m");
}

}  // namespace
}  // namespace quorl
