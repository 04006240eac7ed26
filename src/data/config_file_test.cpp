/*
 * Tests how items 13 and 14 are taken from configuration text, and what is refused when they
 * cannot be. Most tests are tables of cases run in one loop, each case carrying a name that is
 * attached to every failure message. One table checks paths that should parse and the other checks
 * error reasons. A separate test covers `whole = false`, where the text is only the start of a
 * longer file, and a last test covers a missing file.
 */
#include "data/config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "os/file_error.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

// Builds items 1 to 12 so that whatever is appended next is item 13. For example, "\n" gives
// "item1\nitem2\n…item12\n".
std::string twelveLines(const char* line_end) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "item" + std::to_string(i) + line_end;
  return text;
}

TEST(ParseBulletinPaths, TakesItemsThirteenAndFourteen) {
  struct Case {
    const char* name;
    std::string text;
    std::string monochrome;
    std::string colour;
  };
  const std::string crlf = twelveLines("\r\n");
  // Case texts are counted as items, not lines. "a,b" makes two items, so the twelve lines that
  // follow become items 3 to 14, and items 13 and 14 read "item11" and "item12". Likewise a
  // leading empty line is item 1, which shifts "item12" into item 13.
  const Case cases[] = {
      {"one value per line, CR LF",
       crlf + "mono.txt\r\ncolour.ans\r\nextra\r\n", "mono.txt", "colour.ans"},
      {"LF line ends", twelveLines("\n") + "m\nc\n", "m", "c"},
      {"lone CR line ends", twelveLines("\r") + "m\rc\r", "m", "c"},
      {"last item cut short by the end of the file", crlf + "m\r\nc", "m", "c"},
      {"leading and trailing spaces dropped", crlf + "   m  \r\n c \r\n", "m",
       "c"},
      {"a quoted item keeps its spaces", crlf + "\" m \"\r\n\"c \"  \r\n",
       " m ", "c "},
      {"trailing spaces before a comma dropped", crlf + "m  ,c", "m", "c"},
      {"a comma in an early line shifts the items",
       "a,b\r\n" + twelveLines("\r\n"), "item11", "item12"},
      {"two values on one line",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12,m\r\nc\r\n",
       "m", "c"},
      {"quoted path may hold commas", crlf + "\"a,b.txt\"\r\n\"c, d\"\r\n",
       "a,b.txt", "c, d"},
      {"text after a closing quote is dropped", crlf + "\"m\"junk,c\r\n", "m",
       "c"},
      {"quoted item runs across a line end", crlf + "\"m\r\nn\"\r\nc\r\n",
       "m\r\nn", "c"},
      {"unclosed quote runs to the end", crlf + "m\r\n\"c, d", "m", "c, d"},
      {"quote inside an unquoted item is kept", crlf + "a\"b\r\nc\r\n", "a\"b",
       "c"},
      {"an empty line is an empty item", "\r\n" + crlf + "c\r\n", "item12",
       "c"},
      {"Ctrl-Z ends the text", crlf + "m\r\nc\x1a\r\nignored\r\n", "m", "c"},
      {"tabs are part of the item", crlf + "\tm\r\nc\r\n", "\tm", "c"},
      {"CP437 bytes pass through", crlf + "\x8e\xcd.txt\r\nc\r\n",
       "\x8e\xcd.txt", "c"},
  };
  // A FileError is turned into a failure for that case alone, so the loop goes on to the remaining
  // cases.
  for (const Case& c : cases) {
    try {
      const BulletinPaths paths = parseBulletinPaths(c.text, "quorl.cnf");
      EXPECT_EQ(paths.monochrome, c.monochrome) << c.name;
      EXPECT_EQ(paths.colour, c.colour) << c.name;
    } catch (const FileError& error) {
      ADD_FAILURE() << c.name << ": " << error.what();
    }
  }
}

TEST(ParseBulletinPaths, RefusesTooFewItemsAndUnusablePaths) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason_part;
  };
  const std::string crlf = twelveLines("\r\n");
  // Each reason is matched as a substring, and the count is the number of items begun before the
  // text ended. A comma, spaces or a Ctrl-Z with nothing after them do not begin item 14.
  const Case cases[] = {
      {"empty file", "", "holds only 0 items"},
      {"twelve items", crlf, "holds only 12 items"},
      {"thirteen items", crlf + "m\r\n", "holds only 13 items"},
      {"thirteen items and spaces", crlf + "m\r\n   ", "holds only 13 items"},
      {"thirteen items and a comma", crlf + "m,", "holds only 13 items"},
      {"Ctrl-Z before item 14",
       crlf + "m\r\n\x1a"
              "c\r\n",
       "holds only 13 items"},
      {"empty item 13", crlf + "\r\nc\r\n",
       "item 13, the monochrome bulletin path, is empty"},
      {"item 13 of spaces only", crlf + "   \r\nc\r\n",
       "item 13, the monochrome bulletin path, is empty"},
      {"empty quoted item 14", crlf + "m\r\n\"\"\r\n",
       "item 14, the colour bulletin path, is empty"},
      {"NUL in item 14", crlf + "m\r\nc" + std::string(1, '\0') + "x\r\n",
       "item 14, the colour bulletin path, holds a NUL byte"},
  };
  for (const Case& c : cases) {
    try {
      parseBulletinPaths(c.text, "QUORL.CNF");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const FileError& error) {
      // The error must name exactly the file passed in, whatever case it is written in.
      EXPECT_EQ(error.file(), "QUORL.CNF") << c.name;
      EXPECT_NE(error.reason().find(c.reason_part), std::string::npos)
          << c.name << ": " << error.reason();
    }
  }
}

// With `whole = false`, item 14 must be closed within the text read; reaching the end of the text
// is not enough.
TEST(ParseBulletinPaths, OnlyTheStartOfALongFileMustHoldItem14) {
  const std::string crlf = twelveLines("\r\n");
  // Item 14 closed by its line end: found, whatever follows.
  EXPECT_EQ(parseBulletinPaths(crlf + "m\r\nc\r\nmo", "q", false).colour, "c");
  // A Ctrl-Z closes item 14 just as a line end does.
  EXPECT_EQ(parseBulletinPaths(crlf + "m\r\nc\x1a", "q", false).colour, "c");
  // Cut by the end of what was read: refused, as is a first item that
  // never ends.
  for (const std::string& text :
       {crlf + "m\r\nc", crlf + "m\r\n", std::string(1000, 'x')}) {
    // The number quoted in the message is kConfigReadLimit, 1 << 20 = 1048576. A 1000-byte item
    // with no separator is refused because it never closes.
    EXPECT_TRUE(
        testing::throwsFileError([&] { parseBulletinPaths(text, "q", false); },
                                 "q", "does not end within the first 1048576"))
        << text.substr(0, 20);
  }
}

TEST(ReadBulletinPaths, MissingFileNamesIt) {
  const testing::TempDir dir;
  // Running inside an empty temporary folder makes the relative name "quorl.cnf" absent, and the
  // reason carries the system's own message.
  const testing::CurrentDir here(dir.path());
  EXPECT_TRUE(testing::throwsFileError([] { readBulletinPaths("quorl.cnf"); },
                                       "quorl.cnf",
                                       "cannot open: No such file"));
}

}  // namespace
}  // namespace quorl
