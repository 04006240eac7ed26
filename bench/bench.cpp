// Times the ranking alone and whole runs of the program at 50, 5,000 and
// 32,767 players (the most the game's count can hold), each on four kinds
// of game: random counters, counters full of ties, counters in order, and
// counters from 0 to 99,999 as a real game has them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "ranking/rank_category.h"

extern char** environ;

namespace {

// The kinds of game measured: random counters over the whole range,
// counters full of ties (small, often equal), counters already in order
// (highest first), and a game as boards have them: every counter from 0 to
// 99,999.
enum Kind { kRandom = 0, kTies = 1, kInOrder = 2, kRealistic = 3 };
constexpr const char* kKindNames[] = {"random", "ties", "in order", "0-99,999"};

// Returns the counter `c` of player `k` of `count` in a game of `kind`.
std::int32_t counterOf(Kind kind, std::mt19937& random, int k, int count,
                       std::size_t c) {
  switch (kind) {
    case kRandom:
      return static_cast<std::int32_t>(random() % 2'000'000'000u) -
             1'000'000'000;
    case kTies:
      return c == 0 ? static_cast<int>(random() % 200'000) - 1'000
                    : static_cast<int>(random() % 500);
    case kInOrder:
      return (count - k) * 3;
    case kRealistic:
      return static_cast<std::int32_t>(random() % 100'000);
  }
  return 0;
}

// Returns a player file of `count` records of a game of `kind`.
std::string playerFile(int count, Kind kind) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    std::string record(quorl::kRecordLength, ' ');
    std::string name = "Player" + std::to_string(k % 100);
    name.resize(quorl::kNameLength, ' ');
    record.replace(quorl::kNameOffset, name.size(), name);
    for (std::size_t c = 0; c < 10; ++c) {
      const auto value =
          static_cast<std::uint32_t>(counterOf(kind, random, k, count, c));
      for (std::size_t b = 0; b < 4; ++b) {
        record[quorl::kCountersOffset + 4 * c + b] =
            static_cast<char>((value >> (8 * b)) & 0xff);
      }
    }
    bytes += record;
  }
  return bytes;
}

// The spread of the exchange procedure's runs (exchanges made one after
// another while the counters decrease) on the money of a game: their
// count, mean and longest length, as counters of the benchmark.
void countRuns(const quorl::PlayerTable& loaded, int count,
               benchmark::State& state) {
  std::vector<float> v(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    v[static_cast<std::size_t>(k)] = loaded.row(k + 1).counters[0];
  }
  const std::size_t n = v.size();
  double runs = 0;
  double exchanges = 0;
  double longest = 0;
  for (std::size_t i = 0; i < n && n <= 5'000; ++i) {
    std::size_t length = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (v[i] > v[j]) {
        std::swap(v[i], v[j]);
        ++length;
        ++exchanges;
      } else if (length > 0) {
        ++runs;
        longest = std::max(longest, double(length));
        length = 0;
      }
    }
    if (length > 0) {
      ++runs;
      longest = std::max(longest, double(length));
    }
  }
  if (runs > 0) {
    state.counters["runs"] = runs;
    state.counters["mean_run"] = exchanges / runs;
    state.counters["longest_run"] = longest;
  }
}

void BM_RankAllCategories(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Kind kind = static_cast<Kind>(state.range(1));
  state.SetLabel(kKindNames[kind]);
  quorl::PlayerTable loaded;
  quorl::decodePlayers(playerFile(count, kind), loaded);
  for (auto _ : state) {
    state.PauseTiming();
    quorl::PlayerTable table = loaded;
    state.ResumeTiming();
    for (quorl::Category category : quorl::kCategories) {
      quorl::rankCategory(table, count, category);
    }
    benchmark::DoNotOptimize(table.data());
  }
  countRuns(loaded, count, state);
}

void BM_WholeRun(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Kind kind = static_cast<Kind>(state.range(1));
  state.SetLabel(kKindNames[kind]);
  std::string folder =
      (std::filesystem::temp_directory_path() / "quorl-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    std::ofstream(folder + "/player.dat", std::ios::binary)
        << playerFile(count, kind);
    std::ofstream config(folder + "/quorl.cnf", std::ios::binary);
    for (int i = 1; i <= 12; ++i) config << "item" << i << "\r\n";
    config << "bulletin.txt\r\nbulletin.ans\r\n";
  }
  const std::string program = QUORL_BULLETIN_PROGRAM;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) !=
            0 ||
        ::waitpid(pid, &status, 0) != pid || status != 0) {
      state.SkipWithError("the run failed");
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_RankAllCategories)
    ->ArgsProduct({{50, 5'000}, {kRandom, kTies, kInOrder, kRealistic}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankAllCategories)
    ->ArgsProduct({{32'767}, {kRandom, kTies, kInOrder, kRealistic}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)
    ->ArgsProduct({{50, 5'000}, {kRandom, kTies, kInOrder, kRealistic}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)
    ->ArgsProduct({{32'767}, {kRandom, kTies, kInOrder, kRealistic}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
