// Code page 437, the character set of the game's names and the bulletins,
// turned into Unicode for terminals and web pages of today.
#ifndef QUORL_TEXT_CP437_H_
#define QUORL_TEXT_CP437_H_

#include <string>
#include <string_view>

namespace quorl {

// Returns the Unicode code point of the code page 437 byte `byte`. Bytes 0
// to 127 are ASCII, control bytes included, as they are to iconv.
char32_t cp437CodePoint(unsigned char byte);

// Returns `text`, code page 437 bytes, as UTF-8.
std::string cp437ToUtf8(std::string_view text);

}  // namespace quorl

#endif  // QUORL_TEXT_CP437_H_
