#include "ranking/rank_category.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quorl {
namespace {

using Entry = std::pair<std::string, float>;

// Loads `entries` as rows 1 to N with their value in `category`.
PlayerTable tableOf(const std::vector<Entry>& entries, Category category) {
  PlayerTable table;
  table.reset(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PlayerRow& row = table.row(static_cast<int>(i + 1));
    std::copy(entries[i].first.begin(), entries[i].first.end(),
              row.name.begin());
    row.counters[counterIndex(category)] = entries[i].second;
  }
  return table;
}

std::string orderOf(const PlayerTable& table, int count) {
  std::string order;
  for (int i = 1; i <= count; ++i) order += table.row(i).name[0];
  return order;
}

TEST(RankCategory, OrdersEqualValuesAsTheExchangeProcedureLeavesThem) {
  struct Case {
    std::vector<Entry> rows;
    const char* order;
  };
  const Case cases[] = {
      {{{"A", 5}, {"B", 5}, {"C", 7}}, "CBA"},
      {{{"A", 1}, {"B", 2}, {"C", 2}}, "BCA"},
      {{{"A", 2}, {"B", 1}, {"C", 2}}, "ACB"},
      {{{"A", 2}, {"B", 2}, {"C", 2}}, "ABC"},
      {{{"A", 0}, {"B", -4}, {"C", 9}, {"D", 0}}, "CADB"},
      {{}, ""},
      {{{"A", 3}}, "A"},
      // Differ in the file, equal in single precision: 16,777,217 is held
      // as 16,777,216.
      {{{"A", 16'777'216.0f},
        {"B", static_cast<float>(16'777'217)},
        {"C", 20'000'000}},
       "CBA"},
  };
  for (const Case& c : cases) {
    for (Category category : {Category::Money, Category::RoyalFlush}) {
      PlayerTable table = tableOf(c.rows, category);
      const int count = static_cast<int>(c.rows.size());
      rankCategory(table, count, category);
      EXPECT_EQ(orderOf(table, count), c.order)
          << "rows " << orderOf(tableOf(c.rows, category), count)
          << ", category " << static_cast<int>(category);
    }
  }
}

TEST(RankCategory, MovesWholeRowsAndLeavesRowsPastTheCountAlone) {
  PlayerTable table;
  table.reset(3);
  for (int i = 1; i <= 3; ++i) {
    table.row(i).name[0] = static_cast<char>('A' + i - 1);
    for (std::size_t c = 0; c < 10; ++c) {
      table.row(i).counters[c] =
          static_cast<float>(i * 100 + static_cast<int>(c));
    }
  }
  table.row(4).counters[0] = 999;  // loaded nowhere: must stay at row 4
  rankCategory(table, 3, Category::Money);
  EXPECT_EQ(orderOf(table, 4), "CBA ");
  EXPECT_EQ(table.row(1).counter(Category::RoyalFlush), 309.0f);
  EXPECT_EQ(table.row(3).counter(Category::Pairs), 101.0f);
  EXPECT_EQ(table.row(4).counter(Category::Money), 999.0f);
}

TEST(RankCategory, EachRankingStartsFromThePreviousOrder) {
  // Equal pair counters keep the order the money ranking left.
  PlayerTable table;
  table.reset(3);
  const float money[] = {1, 3, 2};
  for (int i = 1; i <= 3; ++i) {
    table.row(i).name[0] = static_cast<char>('A' + i - 1);
    table.row(i).counters[0] = money[i - 1];
    table.row(i).counters[1] = 5;
  }
  rankCategory(table, 3, Category::Money);
  EXPECT_EQ(orderOf(table, 3), "BCA");
  rankCategory(table, 3, Category::Pairs);
  EXPECT_EQ(orderOf(table, 3), "BCA");
}

// The exchange procedure as written: for every i, for every j, exchange
// whole rows when row i's counter is greater.
void exchangeProcedure(PlayerTable& table, int count, Category category) {
  for (int i = 1; i <= count; ++i) {
    for (int j = 1; j <= count; ++j) {
      if (table.row(i).counter(category) > table.row(j).counter(category)) {
        swapRows(table, i, j);
      }
    }
  }
}

TEST(RankCategory, MatchesTheExchangeProcedureOnRandomTables) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 300; ++round) {
    const int count = static_cast<int>(random() % 120);
    // Narrow ranges make many equal values; wide ones many distinct.
    const int range = round % 3 == 0 ? 3 : round % 3 == 1 ? 50 : 1'000'000;
    PlayerTable fast;
    fast.reset(count);
    for (int i = 1; i <= count; ++i) {
      fast.row(i).name[0] = static_cast<char>(i % 256);
      fast.row(i).name[1] = static_cast<char>(i / 256);
      for (float& counter : fast.row(i).counters) {
        counter = static_cast<float>(
            static_cast<int>(random() % static_cast<unsigned>(range)) -
            range / 3);
      }
    }
    PlayerTable slow = fast;
    for (Category category : kCategories) {
      rankCategory(fast, count, category);
      exchangeProcedure(slow, count, category);
      for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(fast.row(i).nameText(), slow.row(i).nameText())
            << "round " << round << ", " << count << " rows, category "
            << static_cast<int>(category) << ", row " << i;
      }
    }
  }
}

// Rows 1 to N with the counters `values` in every category, named by their
// starting place.
PlayerTable tableOfValues(const std::vector<float>& values) {
  PlayerTable table;
  table.reset(static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    PlayerRow& row = table.row(static_cast<int>(i + 1));
    row.name[0] = static_cast<char>(i % 256);
    row.name[1] = static_cast<char>(i / 256);
    row.counters.fill(values[i]);
  }
  return table;
}

// The shapes of game that the block moves of runs of exchanges meet at
// their edges: in order, in reverse, all equal, decreasing runs that end
// exactly at i or at the end, signed zeros and NaN (which compares false
// both ways), at sizes around the vector widths.
TEST(RankCategory, MatchesTheExchangeProcedureOnEveryShapeOfGame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  using Shape = std::function<float(int k, int n)>;
  const std::vector<std::pair<const char*, Shape>> shapes = {
      {"in order", [](int k, int n) { return float(n - k); }},
      {"reverse", [](int k, int) { return float(k); }},
      {"all equal", [](int, int) { return 7.0f; }},
      {"decreasing, then a rise at the end",
       [](int k, int n) { return k == n - 1 ? 1000.0f : float(n - k); }},
      {"rising, then decreasing",
       [](int k, int n) { return k < n / 2 ? float(k) : float(n - k); }},
      {"a saw of runs", [](int k, int) { return float(9 - k % 9); }},
      {"signed zeros",
       [](int k, int) {
         return k % 3 == 0 ? -0.0f : k % 3 == 1 ? 0.0f : 1.0f;
       }},
      {"NaN among numbers",
       [nan](int k, int) { return k % 4 == 1 ? nan : float(k % 5) - 2; }},
      {"all NaN", [nan](int, int) { return nan; }},
      {"random, wide",
       [](int k, int) {
         return float((static_cast<unsigned>(k) * 2654435761u) % 1000003u);
       }},
  };
  for (int n : {1, 2, 7, 8, 9, 15, 16, 17, 33, 100, 1500}) {
    for (const auto& [name, shape] : shapes) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(n) + " rows");
      std::vector<float> values;
      for (int k = 0; k < n; ++k) values.push_back(shape(k, n));
      PlayerTable fast = tableOfValues(values);
      PlayerTable slow = fast;
      for (Category category : kCategories) {
        rankCategory(fast, n, category);
        exchangeProcedure(slow, n, category);
      }
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(fast.row(i).nameText(), slow.row(i).nameText()) << i;
        // Signed zeros and NaN land where the procedure puts them, bit for
        // bit.
        ASSERT_EQ(std::memcmp(&fast.row(i).counters[0],
                              &slow.row(i).counters[0], sizeof(float)),
                  0)
            << i;
      }
    }
  }
}

TEST(SwapRows, ExchangesNameAndEveryCounter) {
  PlayerTable table;
  table.row(1).name[0] = 'X';
  table.row(1).counters[9] = 4;
  swapRows(table, 1, 2);
  EXPECT_EQ(table.row(2).name[0], 'X');
  EXPECT_EQ(table.row(2).counters[9], 4.0f);
  EXPECT_EQ(table.row(1).nameText(), std::string(30, ' '));
}

}  // namespace
}  // namespace quorl
