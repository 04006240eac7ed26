// Times the ranking alone and whole runs of the program at 50, 5,000 and
// 32,767 players (the most the game's count can hold).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "ranking/rank_category.h"

extern char** environ;

namespace {

// Returns a player file of `count` records with random counters, many equal.
std::string playerFile(int count) {
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::string bytes;
  for (int k = 0; k < count; ++k) {
    std::string record(quorl::kRecordLength, ' ');
    std::string name = "Player" + std::to_string(k % 100);
    name.resize(quorl::kNameLength, ' ');
    record.replace(quorl::kNameOffset, name.size(), name);
    for (std::size_t c = 0; c < 10; ++c) {
      const auto value = static_cast<std::uint32_t>(
          c == 0 ? static_cast<int>(random() % 200'000) - 1'000
                 : static_cast<int>(random() % 500));
      for (std::size_t b = 0; b < 4; ++b) {
        record[quorl::kCountersOffset + 4 * c + b] =
            static_cast<char>((value >> (8 * b)) & 0xff);
      }
    }
    bytes += record;
  }
  return bytes;
}

void BM_RankAllCategories(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  quorl::PlayerTable loaded;
  quorl::decodePlayers(playerFile(count), loaded);
  for (auto _ : state) {
    state.PauseTiming();
    quorl::PlayerTable table = loaded;
    state.ResumeTiming();
    for (quorl::Category category : quorl::kCategories) {
      quorl::rankCategory(table, count, category);
    }
    benchmark::DoNotOptimize(table.data());
  }
}

void BM_WholeRun(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string folder =
      (std::filesystem::temp_directory_path() / "quorl-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    std::ofstream(folder + "/player.dat", std::ios::binary)
        << playerFile(count);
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
    ->Arg(50)
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankAllCategories)
    ->Arg(32'767)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)->Arg(50)->Arg(5'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)
    ->Arg(32'767)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
