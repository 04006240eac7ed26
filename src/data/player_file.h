// The game's player file: fixed-length records, one per player, with no
// header. Integers are 32-bit two's complement, least significant byte first.
#ifndef QUORL_DATA_PLAYER_FILE_H_
#define QUORL_DATA_PLAYER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/player_table.h"

namespace quorl {

inline constexpr char kPlayerFileName[] = "player.dat";

inline constexpr std::size_t kRecordLength = 110;
// Offsets within a record. Bytes 0 to 29 and 60 to 69 hold two text fields
// this program does not use.
inline constexpr std::size_t kNameOffset = 30;
inline constexpr std::size_t kCountersOffset = 70;  // counter c at 70 + 4(c-1)
inline constexpr std::size_t kCounterSize = 4;

// Returns the number of records in a file of `length` bytes: length / 110
// rounded to the nearest whole number, halves to even.
std::uint64_t recordCount(std::uint64_t length);

// Returns the row that `record` (kRecordLength bytes) holds: its name field
// as stored and its ten counters converted to single precision.
PlayerRow decodeRecord(const unsigned char* record);

// Fills `table` from the bytes of a player file and returns the player count
// N = recordCount(bytes.size()). A last record that the count includes but
// the bytes hold only in part reads its missing bytes as zero.
int decodePlayers(std::string_view bytes, PlayerTable& table);

// Finds and reads the player file in the current folder, creating it empty
// when no name matches, fills `table` and returns N. Throws FileError when
// the file cannot be read or holds more than kMaxPlayers records.
int loadPlayers(PlayerTable& table);

}  // namespace quorl

#endif  // QUORL_DATA_PLAYER_FILE_H_
