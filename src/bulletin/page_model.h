// The page that every output shows: ten ranked lists, one per category,
// each with the lines of positions 1 to 5. The bulletins, the JSON file and
// the web page are all written from this one model, so they cannot drift
// apart.
#ifndef QUORL_BULLETIN_PAGE_MODEL_H_
#define QUORL_BULLETIN_PAGE_MODEL_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "data/player_table.h"

namespace quorl {

inline constexpr int kListLength = 5;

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

// Returns `score` as a whole number (every counter is one).
long long wholeScore(float score);

// Returns `time` in UTC as ISO 8601, such as "2026-12-12T04:15:00Z".
std::string isoUtcTime(std::time_t time);

// Returns the list title of `category`, such as "TOP 5 FOR PAIRS".
std::string_view listTitle(Category category);

// Ranks rows 1 to `count` of `table` by `category` and returns its list:
// for positions 1 to 5 (rows 1 to 5, whatever `count` is), nothing for a
// deleted or blank name, "Record Open" for a counter of 0 (which uses no
// running number), else the player with the next running number.
CategoryList listCategory(PlayerTable& table, int count, Category category);

// Returns the whole page: the ten lists, each ranked in turn from the order
// the previous ranking left.
Page buildPage(PlayerTable& table, int count);

}  // namespace quorl

#endif  // QUORL_BULLETIN_PAGE_MODEL_H_
