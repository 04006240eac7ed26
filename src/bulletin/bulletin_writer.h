// The two bulletins the board shows its callers: the monochrome one (file 1)
// and the colour one (file 2), the same page of ten top-5 lists, the second
// with ANSI colour sequences. Every line ends with CR LF.
#ifndef QUORL_BULLETIN_BULLETIN_WRITER_H_
#define QUORL_BULLETIN_BULLETIN_WRITER_H_

#include <string>
#include <string_view>

#include "data/config_file.h"
#include "data/player_table.h"

namespace quorl {

inline constexpr int kListLength = 5;

// The contents of both bulletins as they are built.
struct BulletinPair {
  std::string monochrome;  // file 1
  std::string colour;      // file 2
};

// Returns the list title of `category`, such as "TOP 5 FOR PAIRS".
std::string_view listTitle(Category category);

// Writes the clear-screen and cursor-home lines, the page title and two
// empty lines to both files.
void writePageHeader(BulletinPair& pair);

// Writes the two column-header lines of a list to both files.
void writeColumnHeader(BulletinPair& pair);

// Writes the "Record Open" line that stands for a position whose counter
// is 0.
void writeOpenRow(BulletinPair& pair);

// Ranks rows 1 to `count` of `table` by `category`, then writes the list of
// that category: its title, column header, the rows of positions 1 to 5 and
// an empty line. Deleted and blank names write nothing; a counter of 0
// writes "Record Open" without using up a position number. Control bytes of
// a name are shown as "?".
void writeSection(BulletinPair& pair, PlayerTable& table, int count,
                  Category category);

// Returns both bulletins for `table`: the page header and the ten lists,
// each ranked in turn.
BulletinPair composeBulletins(PlayerTable& table, int count);

// Writes both bulletins to `paths`, replacing each only when both are
// completely written. Throws FileError naming the file that failed, and
// then leaves both old bulletins as they were.
void writeBulletins(const BulletinPaths& paths, PlayerTable& table, int count);

}  // namespace quorl

#endif  // QUORL_BULLETIN_BULLETIN_WRITER_H_
