/*
 * Checks the composed bulletins byte for byte against expectations rebuilt by Expected, which
 * follows the writer's layout line by line. Players are made as raw records with
 * testing::playerRecord and decoded into a PlayerTable. They are then ranked by rankPage or
 * rankList before composing. The cases cover ordering, open records, skipped names, truncated
 * scores, an empty game and names carrying escape bytes.
 */
#include "bulletin/bulletin_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/player_file.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

// Every expected byte below is written out from the bulletin's line tables.
const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";

using testing::sp;

// Pads a name to the 30 columns of a row's name field.
std::string name30(const std::string& name) {
  return name + sp(30 - name.size());
}

// Holds both expected files, each line ending with CR LF as the writer's lines do.
struct Expected {
  std::string mono;
  std::string colour;

  void both(const std::string& m, const std::string& c) {
    mono += m + kCrLf;
    colour += c + kCrLf;
  }
  // `before` and `after` are the spaces centring puts around the title; with the text's length
  // they sum to 80, and any odd space goes after.
  void title(const std::string& text, std::size_t before, std::size_t after) {
    const std::string line = sp(before) + text + sp(after);
    both(line, kEsc + "[1;32m" + line);
    both(sp(16) + "    Player" + sp(29) + "Score",
         sp(16) + kEsc + "[1;37m    Player" + kEsc + "[1;35m" + sp(30) +
             "Score");
    both(sp(16) + std::string(44, '-'),
         sp(16) + kEsc + "[1;33m" + std::string(45, '\xcd'));
  }
  void row(const char* position, const std::string& name, const char* score) {
    both(sp(16) + position + "  " + name30(name) + score,
         sp(16) + kEsc + "[1;34m" + position + "  " + kEsc + "[0;36m" +
             name30(name) + kEsc + "[1;37m" + score);
  }
  void open() {
    both(sp(35) + "Record Open", sp(35) + kEsc + "[1;37mRecord Open");
  }
  void header() {
    both(kEsc + "[2J", kEsc + "[2J");
    both(kEsc + "[H", kEsc + "[H");
    const std::string title = sp(28) + "Q U O R L   T O P   1 0" + sp(29);
    both(title, kEsc + "[0;33;47m" + title + kEsc + "[0;37;40m");
    both("", "");
    both("", "");
  }
};

// decodePlayers fills the table and returns how many players it read; the ranking needs that count
// alongside the table.
PlayerTable tableFrom(const std::string& bytes, int& count) {
  PlayerTable table;
  count = decodePlayers(bytes, table);
  return table;
}

TEST(ComposeBulletins, GoldenBytesOfASmallGame) {
  // File order: Ann, a deleted player with the most money, and Eve, whose
  // name carries an escape sequence.
  const std::string eve = "Eve\x1b[5m";
  int count = 0;
  PlayerTable table =
      tableFrom(testing::playerRecord("Ann", {500, 3}) +
                    testing::playerRecord("DELETED", {1000}) +
                    testing::playerRecord(eve, {-250, 7, 12'345'678}),
                count);
  ASSERT_EQ(count, 3);

  Expected e;
  e.header();
  e.title("TOP 5 MONEY MAKERS", 31, 31);  // deleted first, then Ann, Eve
  e.row(" 1", "Ann", "       500");
  e.row(" 2", "Eve?[5m", "      -250");
  e.both("", "");
  e.title("TOP 5 FOR PAIRS", 32, 33);  // Eve, Ann, deleted
  e.row(" 1", "Eve?[5m", "         7");
  e.row(" 2", "Ann", "         3");
  e.both("", "");
  e.title("TOP 5 FOR TWO PAIRS", 30, 31);  // Eve, Ann, deleted
  e.row(" 1", "Eve?[5m", "234568E+07");
  // Ann's two-pairs counter is 0, so her place is an open row rather than a numbered one.
  e.open();
  e.both("", "");
  const struct {
    const char* text;
    std::size_t before, after;
  } rest[] = {
      {"TOP 5 FOR THREE OF A KIND", 27, 28},
      {"TOP 5 FOR STRAIGHTS", 30, 31},
      {"TOP 5 FOR FLUSHES", 31, 32},
      {"TOP 5 FOR FULL HOUSES", 29, 30},
      {"TOP 5 FOR FOUR OF A KIND", 28, 28},
      {"TOP 5 FOR STRAIGHT FLUSH", 28, 28},
      {"TOP 5 FOR ROYAL FLUSH", 29, 30},
  };
  // In the seven remaining lists, both live players have 0 and the deleted one is left out, giving
  // two open rows per list.
  for (const auto& section : rest) {
    e.title(section.text, section.before, section.after);
    e.open();  // Eve
    e.open();  // Ann
    e.both("", "");
  }

  const BulletinPair pair = composeBulletins(rankPage(table, count));
  EXPECT_EQ(pair.monochrome, e.mono);
  EXPECT_EQ(pair.colour, e.colour);
  // The table keeps the name as stored.
  EXPECT_EQ(table.row(1).nameText().substr(0, eve.size()), eve);
}

// Five header lines plus four per list (title, two column-header lines and the closing empty line)
// make 5 + 10 × 4 = 45. The file ends with the rule's CR LF followed by the empty line's.
TEST(ComposeBulletins, EmptyGameHasFortyFiveLinesAndNoRows) {
  int count = 0;
  PlayerTable table = tableFrom("", count);
  const BulletinPair pair = composeBulletins(rankPage(table, count));
  for (const std::string* file : {&pair.monochrome, &pair.colour}) {
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = file->find(kCrLf, at)) != std::string::npos;
         at += 2) {
      ++lines;
    }
    EXPECT_EQ(lines, 45u);
    EXPECT_EQ(file->find("Record Open"), std::string::npos);
    EXPECT_EQ(file->substr(file->size() - 4), kCrLf + kCrLf);
  }
}

TEST(WriteList, NumbersSkipOpenRecordsAndStopAtFive) {
  // Seven players: positions 1 to 3 numbered, 4 open, 5 numbered 4;
  // the sixth and seventh never appear.
  std::string bytes;
  const int money[] = {900, 800, 700, 0, -250, -300, -400};
  for (int i = 0; i < 7; ++i) {
    bytes += testing::playerRecord(std::string(1, static_cast<char>('A' + i)),
                                   {money[i]});
  }
  int count = 0;
  PlayerTable table = tableFrom(bytes, count);
  BulletinPair pair;
  // Only one list is written here, so the expected text starts at its title with no page header.
  writeList(pair, rankList(table, count, Category::Money));

  Expected e;
  e.title("TOP 5 MONEY MAKERS", 31, 31);
  e.row(" 1", "A", "       900");
  e.row(" 2", "B", "       800");
  e.row(" 3", "C", "       700");
  e.open();
  e.row(" 4", "E", "      -250");
  e.both("", "");
  EXPECT_EQ(pair.monochrome, e.mono);
  EXPECT_EQ(pair.colour, e.colour);
}

TEST(WriteList, DeletedAndBlankNamesWriteNothing) {
  const std::string bytes =
      testing::playerRecord("DELETED", {9}) + testing::playerRecord("", {8}) +
      testing::playerRecord("DELETED!", {7}) + testing::playerRecord(" ", {6});
  int count = 0;
  PlayerTable table = tableFrom(bytes, count);
  BulletinPair pair;
  writeList(pair, rankList(table, count, Category::Money));

  Expected e;
  e.title("TOP 5 MONEY MAKERS", 31, 31);
  e.row(" 1", "DELETED!", "         7");  // not the exact marker
  e.both("", "");
  EXPECT_EQ(pair.monochrome, e.mono);
  EXPECT_EQ(pair.colour, e.colour);
}

}  // namespace
}  // namespace quorl
