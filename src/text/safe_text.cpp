/*
 * Filters text before it is shown. printableText swaps single control bytes for "?" and keeps the
 * length; terminalText walks the text, passing printable ASCII byte by byte, decoding each
 * multi-byte sequence with sequenceLength to judge its code point, and replacing each byte of
 * invalid UTF-8 with one "?". terminalLines splits on "\n" so that line ends survive terminalText,
 * which would otherwise replace them.
 */
#include "text/safe_text.h"

namespace quorl {

std::string printableText(std::string_view text) {
  std::string safe(text);
  for (char& byte : safe) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32 || value == 127) byte = '?';
  }
  return safe;
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  // Only called on nonempty text, so byte(0) exists.
  const unsigned char first = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Lead bytes 0xC0 and 0xC1 begin only overlong two-byte forms and 0xF5 and above only code
  // points past U+10FFFF, so they reach the else and fail.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0F;
    if (first == 0xE0) low = 0xA0;   // no overlong form
    if (first == 0xED) high = 0x9F;  // no surrogate
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    // Only the second byte has a narrowed range; later ones need only lie in 0x80 to 0xBF. E2 82
    // AC gives code 2, then 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      return 0;
    }
    code = code << 6 | (next & 0x3F);
  }
  return length;
}

}  // namespace

std::string terminalText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  while (!text.empty()) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first < 0x80) {
      safe += first < 32 || first == 127 ? '?' : text.front();
      text.remove_prefix(1);
      continue;
    }
    char32_t code = 0;
    const std::size_t length = sequenceLength(text, code);
    if (length == 0) {
      safe += '?';
      text.remove_prefix(1);
      continue;
    }
    // C1 controls; the line and paragraph separators, which end a line;
    // and the bidirectional controls, which reorder what a line shows.
    if (code <= 0x9F || code == 0x2028 || code == 0x2029 ||
        (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069)) {
      safe += '?';
    } else {
      // Valid, allowed sequences are copied as their original bytes.
      safe.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return safe;
}

std::string terminalLines(std::string_view text) {
  std::string safe;
  while (!text.empty()) {
    // At npos the rest is taken and the break adds no "\n", so a last line without one stays
    // without; a final "\n" empties text and adds no extra line.
    const std::size_t end = text.find('\n');
    safe += terminalText(text.substr(0, end));
    if (end == std::string_view::npos) break;
    safe += '\n';
    text.remove_prefix(end + 1);
  }
  return safe;
}

}  // namespace quorl
