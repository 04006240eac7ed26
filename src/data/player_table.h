// The in-memory table of players that the ranking reorders and the
// bulletins list.
#ifndef QUORL_DATA_PLAYER_TABLE_H_
#define QUORL_DATA_PLAYER_TABLE_H_

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quorl {

inline constexpr int kTableSlots = 50;
inline constexpr std::size_t kNameLength = 30;
inline constexpr int kCategoryCount = 10;
// The game counts its players in a 16-bit integer.
inline constexpr int kMaxPlayers = 32767;

// The ten ranking categories; category c uses counter c of every row.
enum class Category : int {
  Money = 1,
  Pairs,
  TwoPairs,
  ThreeOfAKind,
  Straights,
  Flushes,
  FullHouses,
  FourOfAKind,
  StraightFlush,
  RoyalFlush,
};

inline constexpr std::array<Category, kCategoryCount> kCategories = {
    Category::Money,        Category::Pairs,       Category::TwoPairs,
    Category::ThreeOfAKind, Category::Straights,   Category::Flushes,
    Category::FullHouses,   Category::FourOfAKind, Category::StraightFlush,
    Category::RoyalFlush,
};

// Returns the 0-based counter index of `category`.
constexpr std::size_t counterIndex(Category category) {
  return static_cast<std::size_t>(category) - 1;
}

struct PlayerRow {
  // The name field exactly as stored: trailing spaces and any bytes kept.
  std::array<char, kNameLength> name;
  // Counters 1 to 10 in category order, in single precision.
  std::array<float, kCategoryCount> counters;

  std::string_view nameText() const { return {name.data(), name.size()}; }
  float counter(Category category) const {
    return counters[counterIndex(category)];
  }
};

// Returns a row in its initial state: a name of 30 spaces, every counter 0.
PlayerRow blankRow();

// Rows are numbered from 1. The table always has at least kTableSlots rows
// and grows to hold every loaded player.
class PlayerTable {
 public:
  PlayerTable();

  // Sets rows 1 to max(kTableSlots, `rows`) to their initial state.
  void reset(int rows);

  int size() const { return static_cast<int>(rows_.size()); }
  PlayerRow& row(int number) {
    return rows_[static_cast<std::size_t>(number - 1)];
  }
  const PlayerRow& row(int number) const {
    return rows_[static_cast<std::size_t>(number - 1)];
  }
  // Rows 1 onward as one contiguous array, for the ranking's inner loop.
  PlayerRow* data() { return rows_.data(); }

 private:
  std::vector<PlayerRow> rows_;
};

}  // namespace quorl

#endif  // QUORL_DATA_PLAYER_TABLE_H_
