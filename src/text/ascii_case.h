// Comparing names as DOS does: ASCII letters in either case are the same,
// every other byte only itself.
#ifndef QUORL_TEXT_ASCII_CASE_H_
#define QUORL_TEXT_ASCII_CASE_H_

#include <string_view>

namespace quorl {

inline char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when `a` and `b` are equal once ASCII case is ignored.
inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace quorl

#endif  // QUORL_TEXT_ASCII_CASE_H_
