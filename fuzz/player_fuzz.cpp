// Fuzz target: the player-file loader, ranking and bulletins, on bytes alone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bulletin/bulletin_writer.h"
#include "data/player_file.h"
#include "data/player_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  quorl::PlayerTable table;
  const int count = quorl::decodePlayers(bytes, table);
  const quorl::BulletinPair pair =
      quorl::composeBulletins(quorl::rankPage(table, count));
  // Each ranking leaves rows 1 to N in descending order.
  for (int i = 2; i <= count; ++i) {
    if (table.row(i - 1).counter(quorl::Category::RoyalFlush) <
        table.row(i).counter(quorl::Category::RoyalFlush)) {
      __builtin_trap();
    }
  }
  // No control byte of a name reaches a bulletin: every ESC starts one of
  // the bulletin's own sequences.
  for (std::size_t at = 0;
       (at = pair.colour.find('\x1b', at)) != std::string::npos; ++at) {
    if (pair.colour.compare(at, 2, "\x1b[") != 0) __builtin_trap();
  }
  return 0;
}
