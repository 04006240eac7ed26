// The game's player file: fixed-length records, one per player, with no
// header. Integers are 32-bit two's complement, least significant byte first.
#ifndef QUORL_DATA_PLAYER_FILE_H_
#define QUORL_DATA_PLAYER_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/player_table.h"
#include "os/input_file.h"

namespace quorl {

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

// How often a player file that changes while it is read is read again,
// and the pause before each new try. The game writes a record at a time.
inline constexpr int kPlayerReadTries = 5;
inline constexpr int kPlayerReadPauseMs = 200;

// Reads the player file at `path`, fills `table` and returns N.
// A missing file is handled as `if_missing` says (created empty for a run).
// The size is checked before reading, so a file of more than kMaxPlayers
// records is refused unread; no more than the size and one byte is read.
// A file whose size or modification time changes while it is read is read
// again after a pause, up to kPlayerReadTries times. Throws FileError when
// the file cannot be read, is not a regular file, holds too many records or
// keeps changing. `after_read`, when given, is called after each read and
// before the check for changes: a seam for tests.
int loadPlayers(const std::string& path, PlayerTable& table,
                IfMissing if_missing = IfMissing::kCreateEmpty,
                const std::function<void()>& after_read = nullptr);

}  // namespace quorl

#endif  // QUORL_DATA_PLAYER_FILE_H_
