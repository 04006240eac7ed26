#include "ranking/rank_category.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// How many exchanges of a run are made one by one before the rest of the
// run is found and moved as one block: most runs of a game full of equal
// counters are shorter, and cost less that way.
constexpr std::size_t kExchangesOneByOne = 16;

// Returns the first k from `from` + 1 to `end` - 1 whose counter is not
// below the one before it (values[k] < values[k - 1] is false), or `end`:
// the end of the strictly decreasing run that starts at `from`.
std::size_t runEnd(const float* values, std::size_t from, std::size_t end) {
  std::size_t k = from + 1;
#ifdef __SSE2__
  for (; k + 8 <= end; k += 8) {
    const int low = _mm_movemask_ps(
        _mm_cmplt_ps(_mm_loadu_ps(values + k), _mm_loadu_ps(values + k - 1)));
    const int high = _mm_movemask_ps(_mm_cmplt_ps(
        _mm_loadu_ps(values + k + 4), _mm_loadu_ps(values + k + 3)));
    const unsigned stops = ~static_cast<unsigned>(low | high << 4) & 0xffu;
    if (stops != 0) return k + static_cast<std::size_t>(__builtin_ctz(stops));
  }
#endif
  for (; k < end; ++k) {
    if (!(values[k] < values[k - 1])) return k;
  }
  return end;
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
    //
    // After an exchange at j, the held counter is the one that stood at j,
    // so the exchanges go on exactly while the counters from j on are
    // strictly decreasing, up to i or the end. Such a run of exchanges
    // shifts its entries one place on, puts the held entry at j and holds
    // the run's last entry: one block move does them all, in effect, in
    // the same order.
    float held = v[i];
    std::uint32_t held_place = p[i];
    std::size_t j = nextLower(v, 0, n, held);
    while (j < n) {
      const std::size_t end = j < i ? i : n;
      // A short run exchange by exchange; what goes on past that, as one
      // block move.
      const std::size_t stop = std::min(end, j + kExchangesOneByOne);
      do {
        std::swap(held, v[j]);
        std::swap(held_place, p[j]);
        ++j;
      } while (j < stop && v[j] < held);
      if (j == stop && j < end && v[j] < held) {
        const std::size_t k = runEnd(v, j, end);
        const float last = v[k - 1];
        const std::uint32_t last_place = p[k - 1];
        std::memmove(v + j + 1, v + j, (k - 1 - j) * sizeof *v);
        std::memmove(p + j + 1, p + j, (k - 1 - j) * sizeof *p);
        v[j] = held;
        p[j] = held_place;
        held = last;
        held_place = last_place;
        j = k;
      }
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
