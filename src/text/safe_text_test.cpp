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

}  // namespace
}  // namespace quorl
