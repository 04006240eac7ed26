/*
 * Checks the text rules with gtest tables. It covers ISO times either side of 1970 and past 32
 * bits, centring with exact margins and edge inputs, and both number forms with their rounding. It
 * also covers rightPart, readableTime, and ten-column counters built by padding numberText with
 * spaces and keeping the last ten characters.
 */
#include "text/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace quorl {
namespace {

// The cases test the floor adjustment for a negative time, a leap day of a 400-year cycle, a time
// past 2^31 and a century year without a leap day.
TEST(IsoUtcTime, GregorianDatesInUtc) {
  struct Case {
    long long time;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},  // a leap day of a 400 year
      {1797048900, "2026-12-12T04:15:00Z"},
      {2147483648, "2038-01-19T03:14:08Z"},  // past 32 bits
      {4102444799, "2099-12-31T23:59:59Z"},
      {4107585600, "2100-03-01T12:00:00Z"},  // 2100 is no leap year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isoUtcTime(static_cast<std::time_t>(c.time)), c.text) << c.time;
  }
}

// The margins follow (80 − length) / 2 before the text. "S O R T I N G   P L A Y E R S" has 29
// characters, leaving 51, so 25 go before and 26 after.
TEST(CenterLine, CentresEveryFixedTextWithTheGivenMargins) {
  struct Case {
    const char* text;
    std::size_t before;
    std::size_t after;
  };
  const Case cases[] = {
      {"  Q U O R L   B u l l e t i n   M a k e r  ", 20, 21},
      {"S O R T I N G   P L A Y E R S", 25, 26},
      {"Q U O R L   T O P   1 0", 28, 29},
      {"TOP 5 MONEY MAKERS", 31, 31},
      {"TOP 5 FOR PAIRS", 32, 33},
      {"TOP 5 FOR TWO PAIRS", 30, 31},
      {"TOP 5 FOR THREE OF A KIND", 27, 28},
      {"TOP 5 FOR STRAIGHTS", 30, 31},
      {"TOP 5 FOR FLUSHES", 31, 32},
      {"TOP 5 FOR FULL HOUSES", 29, 30},
      {"TOP 5 FOR FOUR OF A KIND", 28, 28},
      {"TOP 5 FOR STRAIGHT FLUSH", 28, 28},
      {"TOP 5 FOR ROYAL FLUSH", 29, 30},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Builds the expected line from the trimmed text, so the first case's own outer spaces don't
    // count toward the margins.
    std::string trimmed = text.substr(text.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    const std::string expected =
        std::string(c.before, ' ') + trimmed + std::string(c.after, ' ');
    EXPECT_EQ(centerLine(c.text), expected) << "text: \"" << c.text << '"';
  }
}

// Only byte 32 is trimmed. "\tA\t" keeps its tabs as three characters: 77 free columns split as 38
// and 39. 79 characters get no left margin and one trailing space.
TEST(CenterLine, EdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", std::string(80, ' ')},
      {"spaces only", "     ", std::string(80, ' ')},
      {"tabs are not trimmed", "\tA\t",
       std::string(38, ' ') + "\tA\t" + std::string(39, ' ')},
      {"inner spacing kept", "A   B",
       std::string(37, ' ') + "A   B" + std::string(38, ' ')},
      {"79 characters", std::string(79, 'x'), std::string(79, 'x') + " "},
      {"80 characters", std::string(80, 'x'), std::string(80, 'x')},
      {"longer than a line", std::string(85, 'x'), std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centerLine(c.text), c.expected) << c.name;
  }
}

// Every value here is exact in single precision below 2^24, except those with notes. 16,777,205
// keeps 1,677,720 with an exact half dropped; the last digit is even, so it stays, and its
// trailing zero goes, giving 1.67772E+07.
TEST(NumberText, SignPositionDigitsAndExponentForm) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {0.0f, " 0"},
      {42.0f, " 42"},
      {-7.0f, "-7"},
      {9'999'999.0f, " 9999999"},
      {-9'999'999.0f, "-9999999"},
      {10'000'000.0f, " 1E+07"},
      {12'345'678.0f, " 1.234568E+07"},
      {-12'345'678.0f, "-1.234568E+07"},
      {10'000'001.0f, " 1E+07"},
      {10'000'010.0f, " 1.000001E+07"},
      {16'777'216.0f, " 1.677722E+07"},
      // 2,147,483,647 is held as 2,147,483,648 in single precision.
      {2'147'483'647.0f, " 2.147484E+09"},
      {-2'147'483'648.0f, "-2.147484E+09"},
      {99'999'999.0f, " 1E+08"},  // held as 100,000,000
      {123'456'800.0f, " 1.234568E+08"},
      // Exact halfway cases round to an even last digit.
      {10'000'005.0f, " 1E+07"},
      {10'000'015.0f, " 1.000002E+07"},
      {12'345'685.0f, " 1.234568E+07"},
      {12'345'675.0f, " 1.234568E+07"},
      {16'777'205.0f, " 1.67772E+07"},
      {16'777'215.0f, " 1.677722E+07"},
      // Just past halfway rounds up.
      {10'000'006.0f, " 1.000001E+07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value), c.expected) << "value: " << c.value;
  }
}

// A count larger than the text returns it unpadded, and a count of zero returns an empty view.
TEST(RightPart, KeepsTheLastCharacters) {
  EXPECT_EQ(rightPart(" 1", 2), " 1");
  EXPECT_EQ(rightPart("abc", 5), "abc");  // no padding added
  EXPECT_EQ(rightPart("", 3), "");
  EXPECT_EQ(rightPart(" 1.234568E+07", 10), "234568E+07");
  EXPECT_EQ(rightPart("abcdef", 0), "");
}

// Ten leading spaces guarantee ten characters, and rightPart cuts from the left. So "
// 1.234568E+07", with 13 characters, loses its sign, its leading digit and its point.
TEST(CounterText, RightAlignedInTenColumns) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {0.0f, "         0"},          {123.0f, "       123"},
      {-45.0f, "       -45"},        {1'000'000.0f, "   1000000"},
      {10'000'000.0f, "     1E+07"}, {12'345'678.0f, "234568E+07"},
      {-250.0f, "      -250"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rightPart(spaces(10) + numberText(c.value), 10), c.expected)
        << "value: " << c.value;
  }
}

// The web page's time of the run, in words a reader knows.
TEST(ReadableTime, DayMonthYearTimeAndOffset) {
  // The output takes the offset apart into hours and minutes, so "-0330" becomes "UTC-03:30".
  EXPECT_EQ(readableTime("2026-12-13 04:15:00 +0100"),
            "13 December 2026, 04:15 (UTC+01:00)");
  EXPECT_EQ(readableTime("2027-01-01 23:59:59 -0330"),
            "1 January 2027, 23:59 (UTC-03:30)");
  EXPECT_EQ(readableTime("2026-07-04 00:00:00 +0000"),
            "4 July 2026, 00:00 (UTC+00:00)");
  // An empty string fails the length test and a month of 13 fails the range test; both return the
  // input unchanged.
  EXPECT_EQ(readableTime(""), "");
  EXPECT_EQ(readableTime("2026-13-01 00:00:00 +0000"),
            "2026-13-01 00:00:00 +0000");
}

}  // namespace
}  // namespace quorl
