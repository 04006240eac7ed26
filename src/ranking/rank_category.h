// Ordering the player table by one category, highest first.
#ifndef QUORL_RANKING_RANK_CATEGORY_H_
#define QUORL_RANKING_RANK_CATEGORY_H_

#include "data/player_table.h"

namespace quorl {

// Exchanges rows `i` and `j` of `table` whole: name and all ten counters.
void swapRows(PlayerTable& table, int i, int j);

// Reorders rows 1 to `count` of `table` by counter `category`, highest
// first. For every i and then every j from 1 to `count`, rows i and j are
// exchanged when row i's counter is strictly greater than row j's. This
// exact procedure fixes the order of equal values, which the bulletins show,
// and each call starts from the order the previous one left. Rows past
// `count` are never touched.
void rankCategory(PlayerTable& table, int count, Category category);

}  // namespace quorl

#endif  // QUORL_RANKING_RANK_CATEGORY_H_
