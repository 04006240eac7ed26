/*
 * Pins the exact text of pageJson for a small game and checks how scores are written. pageOf
 * decodes records built by playerRecord and ranks them. The first test compares the whole output
 * with hand-written JSON in dump's two-space layout. The second parses the output and checks
 * scores at the limits of a 32-bit integer.
 */
#include "bulletin/json_page.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/player_file.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

using testing::playerRecord;

Page pageOf(const std::string& bytes) {
  // Static, so the table outlives the call; every call of pageOf decodes into the same table.
  static PlayerTable table;
  const int count = decodePlayers(bytes, table);
  return rankPage(table, count);
}

TEST(PageJson, SmallGameWrittenOutByHand) {
  // Money ranks Cy, Ann, the deleted player (no line) and Bob; pairs ranks
  // Bob, Ann, the deleted player and Cy, whose 0 opens a record; every later
  // list is all zeros in the order pairs left.
  const Page page = pageOf(
      playerRecord("Ann", {500, 3}) + playerRecord("Bob", {-250, 7}) +
      playerRecord("Cy", {12'345'678}) + playerRecord("DELETED", {1, 1}));
  // Builds the eight lists after pairs, each with three open rows; each one starts with ",\n" so
  // that it follows the list before it.
  std::string open_lists;
  const char* const rest[][2] = {
      {"two_pairs", "TOP 5 FOR TWO PAIRS"},
      {"three_of_a_kind", "TOP 5 FOR THREE OF A KIND"},
      {"straights", "TOP 5 FOR STRAIGHTS"},
      {"flushes", "TOP 5 FOR FLUSHES"},
      {"full_houses", "TOP 5 FOR FULL HOUSES"},
      {"four_of_a_kind", "TOP 5 FOR FOUR OF A KIND"},
      {"straight_flush", "TOP 5 FOR STRAIGHT FLUSH"},
      {"royal_flush", "TOP 5 FOR ROYAL FLUSH"},
  };
  for (const auto& list : rest) {
    open_lists += std::string(",\n    {\n      \"category\": \"") + list[0] +
                  "\",\n      \"title\": \"" + list[1] +
                  "\",\n      \"rows\": [\n"
                  "        {\n          \"open\": true\n        },\n"
                  "        {\n          \"open\": true\n        },\n"
                  "        {\n          \"open\": true\n        }\n"
                  "      ]\n    }";
  }
  // players is 4 because the deleted record is counted, even though it gets no line.
  const std::string expected =
      "{\n"
      "  \"players\": 4,\n"
      "  \"generated\": \"2026-12-12T04:15:00Z\",\n"
      "  \"lists\": [\n"
      "    {\n"
      "      \"category\": \"money\",\n"
      "      \"title\": \"TOP 5 MONEY MAKERS\",\n"
      "      \"rows\": [\n"
      "        {\n          \"position\": 1,\n          \"name\": \"Cy\",\n"
      "          \"score\": 12345678\n        },\n"
      "        {\n          \"position\": 2,\n          \"name\": \"Ann\",\n"
      "          \"score\": 500\n        },\n"
      "        {\n          \"position\": 3,\n          \"name\": \"Bob\",\n"
      "          \"score\": -250\n        }\n"
      "      ]\n"
      "    },\n"
      "    {\n"
      "      \"category\": \"pairs\",\n"
      "      \"title\": \"TOP 5 FOR PAIRS\",\n"
      "      \"rows\": [\n"
      "        {\n          \"position\": 1,\n          \"name\": \"Bob\",\n"
      "          \"score\": 7\n        },\n"
      "        {\n          \"position\": 2,\n          \"name\": \"Ann\",\n"
      "          \"score\": 3\n        },\n"
      "        {\n          \"open\": true\n        }\n"
      "      ]\n"
      "    }" +
      open_lists + "\n  ]\n}\n";
  // 2026-12-12 04:15:00 UTC.
  EXPECT_EQ(pageJson(page, 1'797'048'900), expected);
}

// Ranked scores are single-precision: 2147483647 rounds up to 2147483648, 16777217 (2^24 + 1) has
// no float and becomes 16777216, and -2147483648 is exact, so Odd ranks second.
TEST(PageJson, ScoresAreTheRankedSinglePrecisionValues) {
  const Page page = pageOf(playerRecord("Max", {2'147'483'647}) +
                           playerRecord("Min", {-2'147'483'647 - 1}) +
                           playerRecord("Odd", {16'777'217}));
  const auto json = nlohmann::json::parse(pageJson(page, 0));
  const auto& rows = json["lists"][0]["rows"];
  EXPECT_EQ(rows[0]["score"].dump(), "2147483648");
  EXPECT_EQ(rows[1]["score"].dump(), "16777216");
  EXPECT_EQ(rows[2]["score"].dump(), "-2147483648");
  // Time 0 is written as the epoch in UTC.
  EXPECT_EQ(json["generated"], "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace quorl
