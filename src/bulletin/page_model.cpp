/*
 * Turns a player table into the ranked lists every output shows: rankList sorts the table by one
 * category through rankCategory and reads its first five rows into lines, and rankPage does this
 * for every category in turn on the same table, so each ranking starts from the order the previous
 * one left.
 */
#include "bulletin/page_model.h"

#include <array>
#include <cassert>

#include "ranking/rank_category.h"
#include "text/cp437.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

// A name equal to either, as the full name text, is skipped; the asserts keep both exactly one
// name long so the comparison can match.
constexpr std::string_view kDeletedName = "DELETED                       ";
constexpr std::string_view kBlankName = "                              ";
static_assert(kDeletedName.size() == kNameLength);
static_assert(kBlankName.size() == kNameLength);

// Indexed by counterIndex, so the titles must stay in counter order.
constexpr std::array<std::string_view, kCategoryCount> kListTitles = {
    "TOP 5 MONEY MAKERS",       "TOP 5 FOR PAIRS",
    "TOP 5 FOR TWO PAIRS",      "TOP 5 FOR THREE OF A KIND",
    "TOP 5 FOR STRAIGHTS",      "TOP 5 FOR FLUSHES",
    "TOP 5 FOR FULL HOUSES",    "TOP 5 FOR FOUR OF A KIND",
    "TOP 5 FOR STRAIGHT FLUSH", "TOP 5 FOR ROYAL FLUSH",
};

}  // namespace

std::string_view listTitle(Category category) {
  return kListTitles[counterIndex(category)];
}

CategoryList rankList(PlayerTable& table, int count, Category category) {
  assert(count >= 0 && count <= table.size());
  rankCategory(table, count, category);
  CategoryList list{category, listTitle(category), {}};
  int position = 0;
  // Reads rows 1 to 5 even when count is smaller; in the tests such rows give no line.
  for (int i = 1; i <= kListLength; ++i) {
    const PlayerRow& row = table.row(i);
    const float value = row.counter(category);
    if (row.nameText() == kDeletedName || row.nameText() == kBlankName)
      continue;
    // Checked after the name, so a deleted or blank row writes nothing even at 0; an open line
    // takes no running number, so counters 9, 0, -4 give 1, open, 2.
    if (value == 0) {
      list.lines.push_back({true, 0, "", 0});  // "Record Open"
      continue;
    }
    list.lines.push_back(
        {false, ++position, printableText(row.nameText()), value});
  }
  return list;
}

std::string webName(const ListLine& line) {
  const std::string_view name = line.name;
  // npos means the name is all spaces and gives an empty name; leading and inner spaces are kept.
  const std::size_t end = name.find_last_not_of(' ');
  return cp437ToUtf8(
      name.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

Page rankPage(PlayerTable& table, int count) {
  Page page;
  page.players = count;
  for (Category category : kCategories) {
    page.lists.push_back(rankList(table, count, category));
  }
  return page;
}

}  // namespace quorl
