#include "app/console.h"

#include <array>
#include <cstring>

#include "os/process.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

// SGR foreground codes in the text palette's order, which is not SGR's.
constexpr std::array<int, 16> kForeground = {
    30, 34, 32, 36,
    31, 35, 33, 37,  // black blue green cyan red magenta brown white
    90, 94, 92, 96,
    91, 95, 93, 97,  // their bright forms
};

}  // namespace

ConsoleMode chooseConsoleMode(bool is_terminal, const char* term,
                              const char* no_color) {
  if (!is_terminal || term == nullptr || *term == '\0' ||
      std::strcmp(term, "dumb") == 0) {
    return ConsoleMode::kPlain;
  }
  if (no_color != nullptr && *no_color != '\0') return ConsoleMode::kLayout;
  return ConsoleMode::kColour;
}

std::string colourSequence(int fg, int bg) {
  const auto code = [](int index) {
    return kForeground[static_cast<std::size_t>(index & 15)];
  };
  return "\x1b[0;" + std::to_string(code(fg)) + ";" +
         std::to_string(code(bg) + 10) + "m";
}

Console::Console(ConsoleMode mode, int fd) : mode_(mode), fd_(fd) {}

void Console::clear() {
  if (mode_ != ConsoleMode::kPlain) buffer_ += "\x1b[2J\x1b[H";
}

void Console::moveTo(int row, int column) {
  if (mode_ == ConsoleMode::kPlain) return;
  buffer_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void Console::setColours(int fg, int bg) {
  if (mode_ == ConsoleMode::kColour) buffer_ += colourSequence(fg, bg);
}

void Console::writeLine(std::string_view text) {
  buffer_ += terminalText(text);
  // A terminal gets CR LF itself, in case it is in raw mode; a log the
  // system's own line end.
  buffer_ += mode_ == ConsoleMode::kPlain ? lineEnd() : "\r\n";
}

void Console::resetColours() {
  if (mode_ == ConsoleMode::kColour) buffer_ += "\x1b[0m";
}

void Console::flush() {
  if (fd_ >= 0) writeToTerminal(fd_, buffer_);
  buffer_.clear();
}

}  // namespace quorl
