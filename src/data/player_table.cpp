/*
 * Builds blank rows and sizes the table; reset(0) in the constructor gives the minimum kTableSlots
 * rows.
 */
#include "data/player_table.h"

#include <algorithm>

namespace quorl {

PlayerRow blankRow() {
  PlayerRow row{};
  row.name.fill(' ');
  return row;
}

PlayerTable::PlayerTable() { reset(0); }

void PlayerTable::reset(int rows) {
  rows_.assign(static_cast<std::size_t>(std::max(kTableSlots, rows)),
               blankRow());
}

}  // namespace quorl
