/*
 * Builds the two bulletins side by side from one ranked page. composeBulletins writes the page
 * header, then for each list its title, column header, rows and an empty line. Every step appends
 * to both strings in the same order, so the files match line for line. The monochrome file gets
 * the plain text; the colour file gets the same text with ANSI colour sequences around its parts.
 */
#include "bulletin/bulletin_writer.h"

#include "text/text_format.h"

namespace quorl {
namespace {

// Adjacent string literals join, so ESC "[1;34m" forms one literal; the macro is undefined at the
// file's end.
#define ESC "\x1b"
constexpr char kDoubleRule = '\xcd';  // code page 437's double line

void writeBoth(BulletinPair& pair, std::string_view monochrome,
               std::string_view colour) {
  appendLine(pair.monochrome, monochrome);
  appendLine(pair.colour, colour);
}

void writePlayerRow(BulletinPair& pair, const ListLine& player) {
  // The position goes through the same number text as a score, and only its last two characters
  // are kept; the tests show position 1 as " 1".
  const std::string number = numberText(static_cast<float>(player.position));
  const std::string_view r = rightPart(number, 2);
  // Ten leading spaces and the rightmost ten characters right-align the score in ten columns. A
  // longer text loses its left part: the tests' 12,345,678 shows as 234568E+07.
  const std::string counter = spaces(10) + numberText(player.score);
  const std::string_view s = rightPart(counter, 10);
  const std::string& name = player.name;

  const std::string margin = spaces(16);
  std::string line = margin;
  line += r;
  line += "  ";
  // The name is written as it stands. The tests' rows expect it already 30 columns wide, which
  // keeps the score column aligned.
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

void writePageHeader(BulletinPair& pair) {
  const std::string title = centerLine(kPageTitle);
  // Clear-screen and cursor-home also go into the monochrome file.
  writeBoth(pair, ESC "[2J", ESC "[2J");
  writeBoth(pair, ESC "[H", ESC "[H");
  // centerLine pads to 80 columns with any odd space on the right: 28 + 23 + 29 for this title.
  // The colour line ends by restoring grey on black.
  writeBoth(pair, title, ESC "[0;33;47m" + title + ESC "[0;37;40m");
  writeBoth(pair, "", "");
  writeBoth(pair, "", "");
}

void writeColumnHeader(BulletinPair& pair) {
  const std::string margin = spaces(16);
  const std::string player = spaces(4) + std::string(kPlayerHeading);
  const std::string score(kScoreHeading);
  appendLine(pair.monochrome, margin + player + spaces(29) + score);
  appendLine(pair.monochrome, margin + std::string(44, '-'));
  // The colour header has one more space before the score heading, and its rule is one character
  // longer than the monochrome one (45 against 44).
  appendLine(pair.colour, margin + ESC "[1;37m" + player + ESC "[1;35m" +
                              spaces(30) + score);
  appendLine(pair.colour, margin + ESC "[1;33m" + std::string(45, kDoubleRule));
}

void writeOpenRow(BulletinPair& pair) {
  const std::string margin = spaces(35);
  const std::string open(kRecordOpen);
  writeBoth(pair, margin + open, margin + ESC "[1;37m" + open);
}

void writeList(BulletinPair& pair, const CategoryList& list) {
  const std::string title = centerLine(list.title);
  writeBoth(pair, title, ESC "[1;32m" + title);
  writeColumnHeader(pair);
  for (const ListLine& line : list.lines) {
    if (line.open) {
      writeOpenRow(pair);
    } else {
      writePlayerRow(pair, line);
    }
  }
  writeBoth(pair, "", "");
}

BulletinPair composeBulletins(const Page& page) {
  BulletinPair pair;
  writePageHeader(pair);
  for (const CategoryList& list : page.lists) writeList(pair, list);
  return pair;
}

}  // namespace quorl

#undef ESC
