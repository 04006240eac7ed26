#include "bulletin/bulletin_writer.h"

#include <array>

#include "bulletin/output_file.h"
#include "ranking/rank_category.h"
#include "text/safe_text.h"
#include "text/text_format.h"

namespace quorl {
namespace {

constexpr std::string_view kPageTitle = "Q U O R L   T O P   1 0";
constexpr std::string_view kDeletedName = "DELETED                       ";
constexpr std::string_view kBlankName = "                              ";
static_assert(kDeletedName.size() == kNameLength);
static_assert(kBlankName.size() == kNameLength);

constexpr std::array<std::string_view, kCategoryCount> kListTitles = {
    "TOP 5 MONEY MAKERS",       "TOP 5 FOR PAIRS",
    "TOP 5 FOR TWO PAIRS",      "TOP 5 FOR THREE OF A KIND",
    "TOP 5 FOR STRAIGHTS",      "TOP 5 FOR FLUSHES",
    "TOP 5 FOR FULL HOUSES",    "TOP 5 FOR FOUR OF A KIND",
    "TOP 5 FOR STRAIGHT FLUSH", "TOP 5 FOR ROYAL FLUSH",
};

#define ESC "\x1b"
constexpr char kDoubleRule = '\xcd';  // code page 437's double line

void writeBoth(BulletinPair& pair, std::string_view monochrome,
               std::string_view colour) {
  appendLine(pair.monochrome, monochrome);
  appendLine(pair.colour, colour);
}

void writePlayerRow(BulletinPair& pair, int position, const PlayerRow& row,
                    float value) {
  const std::string number = numberText(static_cast<float>(position));
  const std::string_view r = rightPart(number, 2);
  const std::string counter = spaces(10) + numberText(value);
  const std::string_view s = rightPart(counter, 10);
  const std::string name = printableText(row.nameText());

  const std::string margin = spaces(16);
  std::string line = margin;
  line += r;
  line += "  ";
  line += name;
  line += s;
  appendLine(pair.monochrome, line);

  line = margin;
  line += ESC "[1;34m";
  line += r;
  line += "  " ESC "[0;36m";
  line += name;
  line += ESC "[1;37m";
  line += s;
  appendLine(pair.colour, line);
}

}  // namespace

std::string_view listTitle(Category category) {
  return kListTitles[counterIndex(category)];
}

void writePageHeader(BulletinPair& pair) {
  const std::string title = centerLine(kPageTitle);
  writeBoth(pair, ESC "[2J", ESC "[2J");
  writeBoth(pair, ESC "[H", ESC "[H");
  writeBoth(pair, title, ESC "[0;33;47m" + title + ESC "[0;37;40m");
  writeBoth(pair, "", "");
  writeBoth(pair, "", "");
}

void writeColumnHeader(BulletinPair& pair) {
  const std::string margin = spaces(16);
  appendLine(pair.monochrome, margin + "    Player" + spaces(29) + "Score");
  appendLine(pair.monochrome, margin + std::string(44, '-'));
  appendLine(pair.colour, margin + ESC "[1;37m    Player" ESC "[1;35m" +
                              spaces(30) + "Score");
  appendLine(pair.colour, margin + ESC "[1;33m" + std::string(45, kDoubleRule));
}

void writeOpenRow(BulletinPair& pair) {
  const std::string margin = spaces(35);
  writeBoth(pair, margin + "Record Open", margin + ESC "[1;37mRecord Open");
}

void writeSection(BulletinPair& pair, PlayerTable& table, int count,
                  Category category) {
  rankCategory(table, count, category);
  int position = 0;
  const std::string title = centerLine(listTitle(category));
  writeBoth(pair, title, ESC "[1;32m" + title);
  writeColumnHeader(pair);
  for (int i = 1; i <= kListLength; ++i) {
    const PlayerRow& row = table.row(i);
    const float value = row.counter(category);
    if (row.nameText() == kDeletedName || row.nameText() == kBlankName)
      continue;
    if (value == 0) {
      writeOpenRow(pair);
      continue;
    }
    writePlayerRow(pair, ++position, row, value);
  }
  writeBoth(pair, "", "");
}

BulletinPair composeBulletins(PlayerTable& table, int count) {
  BulletinPair pair;
  writePageHeader(pair);
  for (Category category : kCategories) {
    writeSection(pair, table, count, category);
  }
  return pair;
}

void writeBulletins(const BulletinPaths& paths, PlayerTable& table, int count) {
  OutputFile monochrome(paths.monochrome);
  OutputFile colour(paths.colour);
  const BulletinPair pair = composeBulletins(table, count);
  monochrome.write(pair.monochrome);
  colour.write(pair.colour);
  monochrome.close();
  colour.close();
  monochrome.commit();
  colour.commit();
}

}  // namespace quorl

#undef ESC
