// The page that every output shows: ten ranked lists, one per category,
// each with the lines of positions 1 to 5. The bulletins, the JSON file and
// the web page are all written from this one model, so they cannot drift
// apart.
#ifndef QUORL_BULLETIN_PAGE_MODEL_H_
#define QUORL_BULLETIN_PAGE_MODEL_H_

#include <string>
#include <string_view>
#include <vector>

#include "data/player_table.h"

namespace quorl {

inline constexpr int kListLength = 5;

// The page's own texts, the same in every output.
inline constexpr std::string_view kPageTitle = "Q U O R L   T O P   1 0";
inline constexpr std::string_view kRecordOpen = "Record Open";
inline constexpr std::string_view kPlayerHeading = "Player";
inline constexpr std::string_view kScoreHeading = "Score";

// One line of a list: a listed player, or "Record Open" for a position
// whose counter is 0.
struct ListLine {
  bool open = false;  // a "Record Open" line; the fields below are unused
  int position = 0;   // the running number, from 1
  std::string name;   // the 30-byte name, control bytes shown as "?"
  float score = 0;    // the counter as ranked
};

struct CategoryList {
  Category category;
  std::string_view title;  // such as "TOP 5 FOR PAIRS"
  std::vector<ListLine> lines;
};

struct Page {
  int players = 0;                  // the number of records read
  std::vector<CategoryList> lists;  // in category order
};

// Returns the name of a list line as the web shows it: code page 437
// decoded to UTF-8, trailing spaces removed.
std::string webName(const ListLine& line);

// Returns the list title of `category`, such as "TOP 5 FOR PAIRS".
std::string_view listTitle(Category category);

// Ranks rows 1 to `count` of `table` by `category`, reordering the table,
// and returns the category's list: for positions 1 to 5 (rows 1 to 5,
// whatever `count` is), nothing for a deleted or blank name, "Record Open"
// for a counter of 0 (which uses no running number), else the player with
// the next running number. Requires 0 <= `count` <= table.size().
CategoryList rankList(PlayerTable& table, int count, Category category);

// Ranks `table` by each category in turn, each ranking starting from the
// order the previous one left, and returns the page of the ten lists. The
// table is left in the order of the last ranking.
Page rankPage(PlayerTable& table, int count);

}  // namespace quorl

#endif  // QUORL_BULLETIN_PAGE_MODEL_H_
