/*
 * Writes the ranked page as indented JSON under the player count and the UTC run time. Each list
 * gets its category key, its title and its rows, and an open line becomes a row of just {"open":
 * true}.
 */
#include "bulletin/json_page.h"

#include <array>
#include <nlohmann/json.hpp>

#include "text/text_format.h"

namespace quorl {
namespace {

// Indexed by counterIndex, so this order must follow Category's counters.
constexpr std::array<std::string_view, kCategoryCount> kCategoryKeys = {
    "money",          "pairs",       "two_pairs",   "three_of_a_kind",
    "straights",      "flushes",     "full_houses", "four_of_a_kind",
    "straight_flush", "royal_flush",
};

}  // namespace

std::string_view categoryKey(Category category) {
  return kCategoryKeys[counterIndex(category)];
}

std::string pageJson(const Page& page, std::time_t generated) {
  // ordered_json keeps keys in insertion order, so the file shows keys as written here rather than
  // sorted.
  nlohmann::ordered_json lists = nlohmann::ordered_json::array();
  for (const CategoryList& list : page.lists) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const ListLine& line : list.lines) {
      if (line.open) {
        rows.push_back({{"open", true}});
      } else {
        rows.push_back({{"position", line.position},
                        {"name", webName(line)},
                        {"score", wholeScore(line.score)}});
      }
    }
    lists.push_back({{"category", categoryKey(list.category)},
                     {"title", list.title},
                     {"rows", std::move(rows)}});
  }
  const nlohmann::ordered_json json = {
      {"players", page.players},
      {"generated", isoUtcTime(generated)},
      {"lists", std::move(lists)},
  };
  // dump(2) indents by two spaces; the added newline ends the file.
  return json.dump(2) + "\n";
}

}  // namespace quorl
