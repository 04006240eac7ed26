// The two bulletins the board shows its callers: the monochrome one (file 1)
// and the colour one (file 2), the same page of ten top-5 lists, the second
// with ANSI colour sequences. Every line ends with CR LF.
#ifndef QUORL_BULLETIN_BULLETIN_WRITER_H_
#define QUORL_BULLETIN_BULLETIN_WRITER_H_

#include <string>
#include <string_view>

#include "bulletin/page_model.h"

namespace quorl {

// The contents of both bulletins as they are built.
struct BulletinPair {
  std::string monochrome;  // file 1
  std::string colour;      // file 2
};

// Writes the clear-screen and cursor-home lines, the page title and two
// empty lines to both files.
void writePageHeader(BulletinPair& pair);

// Writes the two column-header lines of a list to both files.
void writeColumnHeader(BulletinPair& pair);

// Writes the "Record Open" line that stands for a position whose counter
// is 0.
void writeOpenRow(BulletinPair& pair);

// Writes one list: its title, column header, its lines and an empty line.
void writeList(BulletinPair& pair, const CategoryList& list);

// Returns both bulletins of `page`: the page header and the ten lists.
BulletinPair composeBulletins(const Page& page);

}  // namespace quorl

#endif  // QUORL_BULLETIN_BULLETIN_WRITER_H_
