#include "ranking/rank_category.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorl {
namespace {

// Returns the first j from `from` to `n` - 1 with values[j] < `value`, or `n`.
std::size_t nextLower(const float* values, std::size_t from, std::size_t n,
                      float value) {
  std::size_t j = from;
#ifdef __SSE2__
  const __m128 wanted = _mm_set1_ps(value);
  for (; j + 8 <= n; j += 8) {
    const int low =
        _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(values + j), wanted));
    const int high =
        _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(values + j + 4), wanted));
    const unsigned mask = static_cast<unsigned>(low | high << 4);
    if (mask != 0) return j + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; j < n; ++j) {
    if (values[j] < value) return j;
  }
  return n;
}

}  // namespace

void swapRows(PlayerTable& table, int i, int j) {
  std::swap(table.row(i), table.row(j));
}

void rankCategory(PlayerTable& table, int count, Category category) {
  if (count < 2) return;
  PlayerRow* const rows = table.data();
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t c = counterIndex(category);

  // The exchange procedure runs on the counters and the rows' places, which
  // move exactly as whole rows would; the rows then take the order their
  // places ended in. A compared pair that is not exchanged changes nothing,
  // so the search for the next j to exchange with may look at several
  // counters at once.
  std::vector<float> values(n);
  std::vector<std::uint32_t> places(n);
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = rows[i].counters[c];
    places[i] = static_cast<std::uint32_t>(i);
  }
  float* const v = values.data();
  std::uint32_t* const p = places.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Row i's counter is greater than row j's: exchange them. Row i's
    // entry is held in registers while a run of exchanges follows; it is
    // written back before j can reach i again.
    float held = v[i];
    std::uint32_t held_place = p[i];
    std::size_t j = nextLower(v, 0, n, held);
    while (j < n) {
      do {
        std::swap(held, v[j]);
        std::swap(held_place, p[j]);
        ++j;
      } while (j < n && j != i && v[j] < held);
      v[i] = held;
      p[i] = held_place;
      j = nextLower(v, j, n, held);
    }
  }

  std::vector<PlayerRow> ranked(n);
  for (std::size_t i = 0; i < n; ++i) ranked[i] = rows[places[i]];
  std::copy(ranked.begin(), ranked.end(), rows);
}

}  // namespace quorl
