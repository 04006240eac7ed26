// Making outside text safe to show to a terminal or a board's callers.
#ifndef QUORL_TEXT_SAFE_TEXT_H_
#define QUORL_TEXT_SAFE_TEXT_H_

#include <string>
#include <string_view>

namespace quorl {

// Returns `text` with every control byte (0 to 31 and 127) replaced by "?".
// Every other byte, code page 437's 128 to 255 included, is kept, so the
// result has the same length as `text`.
std::string printableText(std::string_view text);

}  // namespace quorl

#endif  // QUORL_TEXT_SAFE_TEXT_H_
