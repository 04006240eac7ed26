/*
 * Folds case in UTF-8 text by decoding each valid sequence, mapping its code point through folded
 * and encoding the result again with append. Any byte that starts no valid sequence is copied
 * alone, and decoding resumes at the next byte. equalFoldingCase folds both sides and compares the
 * results byte for byte.
 */
#include "text/unicode_case.h"

#include <cstdint>

namespace quorl {
namespace {

// The folded form of the code point `c`.
char32_t folded(char32_t c) {
  // Matches runs where capitals sit at even offsets from first, each followed by its small letter.
  const auto evenUpper = [c](char32_t first, char32_t last) {
    return c >= first && c <= last && (c - first) % 2 == 0;
  };
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  // This skips 0xD7, which sits among the capitals.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0xB5) return 0x3BC;  // micro sign, as Greek mu
  // In Latin Extended-A, capitals are mostly even code points, but in the two runs tested next
  // they are odd: 0x141 becomes 0x142, and 0x179 becomes 0x17A.
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
      return (c % 2 == 1) ? c + 1 : c;
    }
    return c % 2 == 0 ? c + 1 : c;
  }
  // Greek.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) {
    return c + 0x20;
  }
  // Final sigma folds to ordinary sigma, so ς and σ compare equal.
  if (c == 0x3C2) return 0x3C3;  // final sigma
  if (evenUpper(0x3D8, 0x3EF)) return c + 1;
  // Cyrillic.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (evenUpper(0x460, 0x481) || evenUpper(0x48A, 0x4BF)) return c + 1;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
  if (evenUpper(0x4D0, 0x52F)) return c + 1;
  // Latin Extended Additional.
  if (evenUpper(0x1E00, 0x1E95) || evenUpper(0x1EA0, 0x1EFF)) return c + 1;
  if (c == 0x1E9E) return 0xDF;  // capital sharp s
  // Fullwidth Latin.
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
  return c;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string foldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Continuation bytes and leads from 0xF8 up get length 0, so they go to the byte-copy path.
    std::size_t length = byte < 0x80 ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    char32_t c = length == 1 ? byte
                 : length == 2 ? byte & 0x1Fu
                 : length == 3 ? byte & 0x0Fu
                               : byte & 0x07u;
    // A sequence cut off by the end of the text is also treated as invalid.
    if (length == 0 || i + length > text.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = (c << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are no valid
    // UTF-8: kept as the bytes they are.
    if (length == 0 || (length == 2 && c < 0x80) ||
        (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (length == 4 && (c < 0x10000 || c > 0x10FFFF))) {
      // "\xC0\x81" decodes to 1, an overlong form, so 0xC0 is copied. 0x81 is then a lone
      // continuation byte and is copied too.
      out += text[i];
      ++i;
      continue;
    }
    append(out, folded(c));
    i += length;
  }
  return out;
}

bool equalFoldingCase(std::string_view a, std::string_view b) {
  return foldCase(a) == foldCase(b);
}

}  // namespace quorl
