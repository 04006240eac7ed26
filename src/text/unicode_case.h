// Comparing names as file systems that ignore case compare them: exFAT,
// NTFS, FAT's long names and SMB shares fold the letters of every script
// they know, not only ASCII's.
#ifndef QUORL_TEXT_UNICODE_CASE_H_
#define QUORL_TEXT_UNICODE_CASE_H_

#include <string>
#include <string_view>

namespace quorl {

// Returns the UTF-8 text `text` with each letter folded to one case by
// Unicode's simple case folding, for the Latin (Basic, Latin-1,
// Extended-A and Extended Additional), Greek, Cyrillic and fullwidth Latin
// letters; every other character, and every byte that is no valid UTF-8,
// stays as it is.
std::string foldCase(std::string_view text);

// True when `a` and `b` are the same once folded by foldCase.
bool equalFoldingCase(std::string_view a, std::string_view b);

}  // namespace quorl

#endif  // QUORL_TEXT_UNICODE_CASE_H_
