#include "text/safe_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorl {
namespace {

TEST(PrintableText, ReplacesControlBytesOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "Ace High", "Ace High"},
      {"escape sequence", "\x1b[2JBoss", "?[2JBoss"},
      {"NUL, ^A, CR, LF, SUB", std::string("a\0b\x01\r\n\x1a", 7), "a?b????"},
      {"DEL", "x\x7fy", "x?y"},
      {"byte 31 and space", "\x1f ", "? "},
      {"CP437 bytes pass", "\x80\xcd\xff~", "\x80\xcd\xff~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printableText(c.text), c.expected) << c.name;
  }
}

// What goes to a terminal or a log: no C0 or C1 control, in UTF-8 or as a
// raw byte, and nothing that is not UTF-8, so that no name can move the
// cursor, set a title or forge a line.
TEST(TerminalText, KeepsUtf8AndReplacesEveryControl) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain and accented",
       "J\xc3\xb6rg T\xc3\xbcren \xe2\x82\xac \xf0\x9f\x82\xa1",
       "J\xc3\xb6rg T\xc3\xbcren \xe2\x82\xac \xf0\x9f\x82\xa1"},
      {"C0, DEL, line end", "a\x1b[2J\x7f\r\nb", "a?[2J???b"},
      {"CSI and OSC in UTF-8",
       "x\xc2\x9b"
       "2Jy\xc2\x9d"
       "0;t\xc2\x9c",
       "x?2Jy?0;t?"},
      {"U+0080 and U+00A0", "\xc2\x80\xc2\xa0", "?\xc2\xa0"},
      {"raw C1 bytes",
       "\x9b"
       "2J\x9d",
       "?2J?"},
      {"CP437 bytes are no UTF-8", "B\x9aLL\xcd\xff", "B?LL??"},
      {"line and paragraph separators",
       "a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "a?b?"},
      {"bidirectional controls, not their neighbours",
       "\xe2\x80\xa7\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9"
       "\xe2\x80\xaf\xe2\x81\xa5",
       "\xe2\x80\xa7????\xe2\x80\xaf\xe2\x81\xa5"},
      {"overlong, surrogate, past U+10FFFF, cut short",
       "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82",
       "????????????\x3f\x3f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalText(c.text), c.expected) << c.name;
  }
  EXPECT_EQ(terminalLines("a\x1b\nb\xc2\x9b\n"), "a?\nb?\n");
}

}  // namespace
}  // namespace quorl
