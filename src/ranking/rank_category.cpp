#include "ranking/rank_category.h"

#include <cstddef>
#include <utility>

namespace quorl {

void swapRows(PlayerTable& table, int i, int j) {
  std::swap(table.row(i), table.row(j));
}

void rankCategory(PlayerTable& table, int count, Category category) {
  PlayerRow* const rows = table.data();
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t c = counterIndex(category);
  for (std::size_t i = 0; i < n; ++i) {
    // Row i's counter, kept in a register; it changes only when row i does.
    float value_i = rows[i].counters[c];
    for (std::size_t j = 0; j < n; ++j) {
      if (value_i > rows[j].counters[c]) {
        std::swap(rows[i], rows[j]);
        value_i = rows[i].counters[c];
      }
    }
  }
}

}  // namespace quorl
