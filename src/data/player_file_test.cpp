/*
 * Tests player-file decoding from byte counts up: recordCount's rounding at and around each half
 * record, decodeRecord's fields and float conversion, and decodePlayers' table sizing and partial
 * last record. loadPlayers is tested against real files for creating, limiting and rereading.
 */
#include "data/player_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "os/file_error.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

using testing::playerRecord;

TEST(RecordCount, RoundsHalvesToEven) {
  struct Case {
    std::uint64_t length;
    std::uint64_t count;
  };
  const Case cases[] = {
      {0, 0},   {54, 0},  {55, 0},  // 0.5 rounds to the even 0
      {56, 1},  {109, 1}, {110, 1},
      {164, 1}, {165, 2},            // 1.5 rounds to the even 2
      {220, 2}, {275, 2},            // 2.5 rounds to the even 2
      {276, 3}, {330, 3}, {385, 4},  // 3.5 rounds to 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordCount(c.length), c.count) << "length " << c.length;
  }
}

TEST(DecodeRecord, ReadsNameAndLittleEndianCountersIntoSinglePrecision) {
  const std::string record = playerRecord(
      "Ann \x01\xcd", {1, -1, 258, 16'777'217, 2'147'483'647,
                       -2'147'483'647 - 1, 0x01020304, 0, 7, -250});
  const PlayerRow row =
      decodeRecord(reinterpret_cast<const unsigned char*>(record.data()));
  // The name is expected as given followed by 24 spaces: all 30 bytes are kept as stored.
  EXPECT_EQ(row.nameText(), std::string("Ann \x01\xcd") + std::string(24, ' '));
  // Float has a 24-bit significand: 16,777,217 ties between 16,777,216 and 16,777,218 and goes to
  // the even 16,777,216, and 2,147,483,647 rounds up to 2^31, while 0x01020304 (16,909,060) fits
  // exactly.
  const float expected[10] = {1.0f,
                              -1.0f,
                              258.0f,
                              16'777'216.0f,
                              2'147'483'648.0f,
                              -2'147'483'648.0f,
                              16'909'060.0f,
                              0.0f,
                              7.0f,
                              -250.0f};
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(row.counters[static_cast<std::size_t>(c)], expected[c])
        << "counter " << c + 1;
  }
}

TEST(DecodePlayers, FillsRowsFromFileOrderAndLeavesTheRestBlank) {
  PlayerTable table;
  const std::string bytes =
      playerRecord("A", {5}) + playerRecord("B", {6}) + playerRecord("C", {7});
  ASSERT_EQ(decodePlayers(bytes, table), 3);
  // Three players leave the table at its minimum of 50 rows, and rows 4 to 50 must keep their
  // blank state.
  EXPECT_EQ(table.size(), kTableSlots);
  EXPECT_EQ(table.row(1).nameText().substr(0, 2), "A ");
  // Money is counter 1, the first value passed to playerRecord.
  EXPECT_EQ(table.row(3).counter(Category::Money), 7.0f);
  for (int i = 4; i <= kTableSlots; ++i) {
    EXPECT_EQ(table.row(i).nameText(), std::string(30, ' ')) << "row " << i;
    EXPECT_EQ(table.row(i).counter(Category::RoyalFlush), 0.0f) << "row " << i;
  }
}

TEST(DecodePlayers, PartialLastRecordReadsMissingBytesAsZero) {
  // 56 bytes of a second record: the count rounds up, the name is cut
  // after its 26th byte and the counters are all missing.
  const std::string second =
      playerRecord("Bartholomew Q. Longname-Smith", {9, 9});
  const std::string bytes = playerRecord("A", {1}) + second.substr(0, 56);
  PlayerTable table;
  ASSERT_EQ(decodePlayers(bytes, table), 2);
  // 110 + 56 bytes is 1 record plus 56, which is over half, so 2; name bytes 30 to 55 of the
  // second record arrive, and the last four stay zero.
  EXPECT_EQ(table.row(2).nameText(),
            std::string("Bartholomew Q. Longname-Sm") + std::string(4, '\0'));
  EXPECT_EQ(table.row(2).counter(Category::Money), 0.0f);

  // 55 bytes alone are half a record, which rounds to the even 0.
  EXPECT_EQ(decodePlayers(second.substr(0, 55), table), 0);
}

TEST(DecodePlayers, GrowsPastFiftyRows) {
  std::string bytes;
  for (int i = 1; i <= 60; ++i)
    bytes += playerRecord("P" + std::to_string(i), {i});
  PlayerTable table;
  ASSERT_EQ(decodePlayers(bytes, table), 60);
  // Sixty records grow the table past its 50 slots to exactly 60 rows.
  EXPECT_EQ(table.size(), 60);
  EXPECT_EQ(table.row(60).counter(Category::Money), 60.0f);
}

TEST(LoadPlayers, CreatesAMissingFileEmpty) {
  const testing::TempDir dir;
  const testing::CurrentDir here(dir.path());
  PlayerTable table;
  // The default IfMissing creates the file, so the count is 0 and an empty file is left behind.
  EXPECT_EQ(loadPlayers("player.dat", table), 0);
  EXPECT_TRUE(testing::exists(dir / "player.dat"));
  EXPECT_EQ(testing::readFile(dir / "player.dat"), "");
}

TEST(LoadPlayers, RefusesMoreRecordsThanTheGameCanCount) {
  const testing::TempDir dir;
  const testing::CurrentDir here(dir.path());
  // 32,767 records plus 56 bytes rounds to 32,768.
  testing::writeFile(dir / "player.dat", std::string(32'767 * 110 + 56, ' '));
  PlayerTable table;
  // One record past kMaxPlayers must be refused before reading; exactly kMaxPlayers, below, must
  // load.
  EXPECT_TRUE(
      testing::throwsFileError([&] { loadPlayers("player.dat", table); },
                               "player.dat", "holds 32768 records"));
  testing::writeFile(dir / "player.dat", std::string(32'767 * 110, ' '));
  EXPECT_EQ(loadPlayers("player.dat", table), 32'767);
}

TEST(LoadPlayers, RereadsAFileThatChangesWhileItIsRead) {
  const testing::TempDir dir;
  const testing::CurrentDir here(dir.path());
  struct Case {
    const char* name;
    int changes;  // reads during which the game writes a record
    bool loads;
  };
  const Case cases[] = {
      {"changes once", 1, true},
      {"changes on all but the last try", kPlayerReadTries - 1, true},
      {"keeps changing", kPlayerReadTries, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(dir / "player.dat", playerRecord("A", {1}));
    int reads = 0;
    // Appends a record after each of the first `changes` reads. Because after_read runs after the
    // read, the bytes read still match the opened size, so only the change check can catch the
    // append.
    const auto game_writes = [&] {
      if (++reads > c.changes) return;
      std::ofstream("player.dat", std::ios::app) << playerRecord("B", {2});
    };
    PlayerTable table;
    try {
      const int count =
          loadPlayers("player.dat", table, IfMissing::kFail, game_writes);
      EXPECT_TRUE(c.loads) << "loaded while it kept changing";
      // Every append stays in the file, so the count is the first record plus one per change.
      EXPECT_EQ(count, 1 + c.changes);
    } catch (const FileError& error) {
      EXPECT_FALSE(c.loads) << error.what();
      EXPECT_STREQ(error.what(),
                   "player.dat: changed while being read, 5 times in a row; "
                   "is the game writing it? Try again later");
    }
    // Reads stop at the first unchanged read, or at kPlayerReadTries when every read sees a
    // change.
    EXPECT_EQ(reads, std::min(c.changes + 1, kPlayerReadTries));
  }
}

}  // namespace
}  // namespace quorl
