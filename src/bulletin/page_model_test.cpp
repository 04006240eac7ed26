/*
 * Tests the page model on player records built with testing::playerRecord and decoded by
 * decodePlayers: which lines a money list holds, how rankPage chains its rankings over one table,
 * and how webName decodes and trims names.
 */
#include "bulletin/page_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/player_file.h"
#include "testing/test_support.h"
#include "text/text_format.h"

namespace quorl {
namespace {

// decodePlayers's result is passed back through `count` for rankList and rankPage.
PlayerTable tableOf(const std::string& bytes, int& count) {
  PlayerTable table;
  count = decodePlayers(bytes, table);
  return table;
}

// A list line as "1 Ann 500", or "open".
std::string describe(const ListLine& line) {
  if (line.open) return "open";
  return std::to_string(line.position) + " " + webName(line) + " " +
         std::to_string(wholeScore(line.score));
}

std::vector<std::string> describe(const CategoryList& list) {
  std::vector<std::string> lines;
  for (const ListLine& line : list.lines) lines.push_back(describe(line));
  return lines;
}

TEST(RankList, LinesOfTheFirstFivePlaces) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> players;  // name, money
    std::vector<std::string> lines;
  };
  // Each case ranks by money only and compares the lines as describe prints them; "only five
  // places" shows F, the sixth, left out.
  const Case cases[] = {
      {"no players", {}, {}},
      {"ranked, highest first",
       {{"A", 1}, {"B", 3}, {"C", 2}},
       {"1 B 3", "2 C 2", "3 A 1"}},
      {"a zero counter is open and takes no number",
       {{"A", 9}, {"B", 0}, {"C", -4}},
       {"1 A 9", "open", "2 C -4"}},
      {"deleted and blank names write nothing, whatever their money",
       {{"DELETED", 9}, {"", 8}, {"DELETED!", 7}, {" ", 6}, {"E", 5}},
       {"1 DELETED! 7", "2 E 5"}},
      {"only five places",
       {{"A", 7}, {"B", 6}, {"C", 5}, {"D", 4}, {"E", 3}, {"F", 2}},
       {"1 A 7", "2 B 6", "3 C 5", "4 D 4", "5 E 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    // "DELETED", "" and " " match the deleted and blank names and are skipped even with the
    // highest money, while "DELETED!" differs from them and is listed.
    for (const auto& [name, money] : c.players) {
      bytes += testing::playerRecord(name, {money});
    }
    int count = 0;
    PlayerTable table = tableOf(bytes, count);
    const CategoryList list = rankList(table, count, Category::Money);
    EXPECT_EQ(list.category, Category::Money);
    EXPECT_EQ(list.title, "TOP 5 MONEY MAKERS");
    EXPECT_EQ(describe(list), c.lines);
  }
}

TEST(RankPage, RanksEachListFromTheOrderThePreviousLeft) {
  // Money leaves C, B, A. Ranking the pairs from there, worked out by hand
  // with the exchange procedure, turns the equal C and B around: B, C, A.
  int count = 0;
  PlayerTable table = tableOf(testing::playerRecord("A", {1, 1}) +
                                  testing::playerRecord("B", {2, 5}) +
                                  testing::playerRecord("C", {3, 5}),
                              count);
  const Page page = rankPage(table, count);
  EXPECT_EQ(page.players, 3);
  ASSERT_EQ(page.lists.size(), 10u);
  EXPECT_EQ(describe(page.lists[0]),
            (std::vector<std::string>{"1 C 3", "2 B 2", "3 A 1"}));
  EXPECT_EQ(describe(page.lists[1]),
            (std::vector<std::string>{"1 B 5", "2 C 5", "3 A 1"}));
  // The records give values to two categories only, and the royal flush list shows each of the
  // three rows open.
  EXPECT_EQ(page.lists[9].title, "TOP 5 FOR ROYAL FLUSH");
  EXPECT_EQ(describe(page.lists[9]),
            (std::vector<std::string>{"open", "open", "open"}));
  // The table is left in the last ranking's order.
  EXPECT_EQ(table.row(1).nameText().substr(0, 1), "B");
}

TEST(WebName, DecodedWithoutTrailingSpaces) {
  struct Case {
    std::string name;  // as the list line holds it
    std::string web;
  };
  // Byte 0x82 comes out as é; leading and inner spaces are kept and only the trailing run is cut.
  const Case cases[] = {
      {"Caf\x82" + std::string(26, ' '), "Caf\u00e9"},
      {std::string(30, ' '), ""},
      {"  two  spaces  " + std::string(15, ' '), "  two  spaces"},
  };
  for (const Case& c : cases) {
    ListLine line;
    line.name = c.name;
    EXPECT_EQ(webName(line), c.web) << c.name;
  }
}

}  // namespace
}  // namespace quorl
