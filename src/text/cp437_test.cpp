/*
 * Checks cp437ToUtf8 against fixed expectations and, where the system's iconv knows CP437, against
 * iconv's conversion of all 256 bytes at once.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/test_support.h"

namespace quorl {
namespace {

TEST(Cp437, KnownCharacters) {
  EXPECT_EQ(cp437ToUtf8("Ann"), "Ann");
  EXPECT_EQ(cp437ToUtf8("\x80\x82\x9b"), "\u00c7\u00e9\u00a2");
  EXPECT_EQ(cp437ToUtf8("\xcd\xba\xdb"), "\u2550\u2551\u2588");
  EXPECT_EQ(cp437ToUtf8("\xe0\xe1\xff"), "\u03b1\u00df\u00a0");
  // Built with length 3 so the trailing NUL is part of both input and expected output; a plain
  // literal would stop before it.
  EXPECT_EQ(cp437ToUtf8(std::string("\x1b\x7f\0", 3)),
            std::string("\x1b\x7f\0", 3));
}

// The table against the C library's own conversion, byte by byte.
TEST(Cp437, AgreesWithIconvOnEveryByte) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const testing::TempDir dir;
  const std::string bytes = dir / "all-bytes";
  testing::writeFile(bytes, all);
  const std::string command = "iconv -f CP437 -t UTF-8 '" + bytes + "' >'" +
                              bytes + ".utf8' 2>/dev/null";
  // A missing iconv, a nonzero status or no output file all leave expected empty, which skips the
  // test.
  const bool converted = std::system(command.c_str()) == 0 &&
                         testing::exists(bytes + ".utf8");
  const std::string expected =
      converted ? testing::readFile(bytes + ".utf8") : "";
  if (expected.empty()) GTEST_SKIP() << "no iconv with CP437 here";
  // Compare byte by byte, so that a failure names the byte.
  std::size_t at = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string ours =
        cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    // Each byte's own output length tells how far to advance in iconv's output, so both must
    // convert in the same order with nothing between characters.
    EXPECT_EQ(expected.substr(at, ours.size()), ours) << "byte " << byte;
    at += ours.size();
  }
  // Checks that iconv wrote nothing beyond the 256 converted characters.
  EXPECT_EQ(at, expected.size());
}

}  // namespace
}  // namespace quorl
