#include "app/run.h"

#include "bulletin/bulletin_writer.h"
#include "data/config_file.h"
#include "data/player_file.h"
#include "data/player_table.h"
#include "text/safe_text.h"
#include "text/text_format.h"

namespace quorl {

void runBulletinMaker(Console& console) {
  console.clear();
  console.moveTo(4, 22);
  console.setColours(3, 12);
  console.writeLine(centerLine("  Q U O R L   B u l l e t i n   M a k e r  "));
  console.writeLine("");
  console.setColours(6, 0);
  console.writeLine(kCreditLine);
  console.writeLine("");
  console.setColours(15, 1);
  console.writeLine(centerLine("S O R T I N G   P L A Y E R S"));
  console.setColours(7, 0);
  console.flush();

  const BulletinPaths paths = readBulletinPaths();
  PlayerTable table;
  const int count = loadPlayers(table);

  console.moveTo(13, 1);
  console.setColours(15, 0);
  console.writeLine("Now Writing " + printableText(paths.monochrome));
  console.writeLine("Now Writing " + printableText(paths.colour));
  console.setColours(7, 0);
  console.flush();

  writeBulletins(paths, table, count);
  console.setColours(7, 0);
  console.flush();
}

}  // namespace quorl
