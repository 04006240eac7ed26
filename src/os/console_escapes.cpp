#include "os/console_escapes.h"

#include <vector>

namespace quorl {
namespace {

// The palette index of an SGR colour code (30 to 37, 90 to 97; a
// background's less 10), or -1.
int paletteIndex(int code) {
  // SGR's order is black red green yellow blue magenta cyan white; the
  // palette's is black blue green cyan red magenta brown white.
  static constexpr int kFromSgr[] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (code >= 30 && code <= 37) return kFromSgr[code - 30];
  if (code >= 90 && code <= 97) return kFromSgr[code - 90] + 8;
  return -1;
}

}  // namespace

void playEscapes(std::string_view bytes, ConsoleTarget& target) {
  std::size_t text_start = 0;
  std::size_t i = 0;
  const auto flushText = [&](std::size_t end) {
    if (end > text_start)
      target.text(bytes.substr(text_start, end - text_start));
  };
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ++i;
      continue;
    }
    flushText(i);
    // ESC [ numbers separated by ; then a final letter.
    // Parameter bytes (0x30 to 0x3F), then intermediate ones (0x20 to
    // 0x2F), then the final byte; a sequence with others than digits and
    // ";" (such as ESC[?25l) is passed over.
    std::size_t j = i + 2;
    std::vector<int> numbers;
    int number = -1;
    bool plain = true;
    while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3F) {
      if (bytes[j] == ';') {
        numbers.push_back(number < 0 ? 0 : number);
        number = -1;
      } else if (bytes[j] >= '0' && bytes[j] <= '9') {
        number = (number < 0 ? 0 : number) * 10 + (bytes[j] - '0');
        if (number > 9999) number = 9999;
      } else {
        plain = false;
      }
      ++j;
    }
    while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) {
      plain = false;
      ++j;
    }
    if (number >= 0 || !numbers.empty()) {
      numbers.push_back(number < 0 ? 0 : number);
    }
    if (j >= bytes.size()) {
      text_start = i = bytes.size();
      break;
    }
    const char final = plain ? bytes[j] : '\0';
    if (final == 'J' && numbers.size() == 1 && numbers[0] == 2) {
      target.clear();
    } else if (final == 'H') {
      const int row = numbers.size() >= 1 && numbers[0] > 0 ? numbers[0] : 1;
      const int column = numbers.size() >= 2 && numbers[1] > 0 ? numbers[1] : 1;
      target.moveTo(row, column);
    } else if (final == 'm') {
      if (numbers.empty() || (numbers.size() == 1 && numbers[0] == 0)) {
        target.reset();
      } else if (numbers.size() == 3 && numbers[0] == 0) {
        const int foreground = paletteIndex(numbers[1]);
        const int background = paletteIndex(numbers[2] - 10);
        if (foreground >= 0 && background >= 0) {
          target.colours(foreground, background);
        }
      }
    }
    i = j + 1;
    text_start = i;
  }
  flushText(bytes.size());
}

}  // namespace quorl
