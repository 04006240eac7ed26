/*
 * Decodes the headerless player file into a PlayerTable. recordCount turns a byte length into a
 * player count. decodePlayers copies each record into a zero-filled buffer for decodeRecord.
 * loadPlayers wraps them with a size limit and a reread loop that accepts only a read during which
 * the file did not change.
 */
#include "data/player_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "os/file_error.h"
#include "os/input_file.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

std::int32_t decodeInt32(const unsigned char* bytes) {
  const std::uint32_t value =
      std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
      std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::uint64_t recordCount(std::uint64_t length) {
  const std::uint64_t whole = length / kRecordLength;
  const std::uint64_t rest = length % kRecordLength;
  const std::uint64_t half = kRecordLength / 2;
  // Halves round to even: 165 bytes is 1 whole record plus 55, exactly half, and 1 is odd, so 2;
  // 275 is 2 plus 55, and 2 is even, so 2.
  if (rest > half || (rest == half && whole % 2 == 1)) return whole + 1;
  return whole;
}

PlayerRow decodeRecord(const unsigned char* record) {
  PlayerRow row{};
  std::memcpy(row.name.data(), record + kNameOffset, kNameLength);
  for (std::size_t c = 0; c < row.counters.size(); ++c) {
    // Rounded to nearest, ties to even.
    row.counters[c] = static_cast<float>(
        decodeInt32(record + kCountersOffset + c * kCounterSize));
  }
  return row;
}

int decodePlayers(std::string_view bytes, PlayerTable& table) {
  const int count = static_cast<int>(recordCount(bytes.size()));
  table.reset(count);
  for (int k = 1; k <= count; ++k) {
    const std::size_t start = static_cast<std::size_t>(k - 1) * kRecordLength;
    std::array<unsigned char, kRecordLength> record{};
    // Copying at most what remains into a zeroed record lets a rounded-up last record read its
    // missing bytes as zero; trailing bytes the count rounded away are never read.
    std::memcpy(record.data(), bytes.data() + start,
                std::min(kRecordLength, bytes.size() - start));
    table.row(k) = decodeRecord(record.data());
  }
  return count;
}

int loadPlayers(const std::string& path, PlayerTable& table,
                IfMissing if_missing, const std::function<void()>& after_read) {
  const std::string shown = printableText(path);
  for (int attempt = 1;; ++attempt) {
    InputFile file(path, shown, if_missing, Purpose::kRead);
    const std::uint64_t count = recordCount(file.size());
    if (count > static_cast<std::uint64_t>(kMaxPlayers)) {
      throw FileError(shown, "holds " + std::to_string(count) +
                                 " records, more than the game's limit of " +
                                 std::to_string(kMaxPlayers));
    }
    // One byte more than the size tells a file that grew meanwhile.
    const std::string bytes = file.readUpTo(file.size() + 1);
    if (after_read) after_read();
    // A short or long read, or a change reported after the read (such as one made by after_read),
    // sends the loop round again with a fresh open.
    if (bytes.size() == file.size() && !file.changedSinceOpened()) {
      return decodePlayers(bytes, table);
    }
    if (attempt == kPlayerReadTries) {
      throw FileError(shown, "changed while being read, " +
                                 std::to_string(kPlayerReadTries) +
                                 " times in a row; is the game writing it? "
                                 "Try again later");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlayerReadPauseMs));
  }
}

}  // namespace quorl
