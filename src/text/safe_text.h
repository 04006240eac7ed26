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

// Returns `text` as it may go to a terminal or a log, which read UTF-8:
// every control character replaced by "?" (bytes 0 to 31 and 127, and
// U+0080 to U+009F, such as CSI, whether written in UTF-8 or as a raw
// byte), U+2028 and U+2029, which end a line, the bidirectional controls
// U+202A to U+202E and U+2066 to U+2069, which reorder what a line shows,
// and every byte that is no part of valid UTF-8 too. The one filter
// of what the program prints, applied where it is printed.
std::string terminalText(std::string_view text);

// Returns `text` with terminalText applied to each line, the line ends
// kept.
std::string terminalLines(std::string_view text);

}  // namespace quorl

#endif  // QUORL_TEXT_SAFE_TEXT_H_
