// The progress screen: an 80-column text console with the 16-colour text
// palette (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white, 8 to 15 their bright forms), drawn with ANSI sequences.
#ifndef QUORL_APP_CONSOLE_H_
#define QUORL_APP_CONSOLE_H_

#include <string>
#include <string_view>

namespace quorl {

enum class ConsoleMode {
  kPlain,   // lines only, no escape byte: a log or a dumb terminal
  kLayout,  // screen clearing and cursor moves, no colours (NO_COLOR)
  kColour,  // everything
};

// The one place that decides what the terminal can take: plain text unless
// standard output is a terminal whose TERM is set and not "dumb"; no colour
// when NO_COLOR is set and not empty. Null pointers mean unset variables.
ConsoleMode chooseConsoleMode(bool is_terminal, const char* term,
                              const char* no_color);

// Returns the SGR sequence that sets foreground `fg` and background `bg`
// (palette indices 0 to 15).
std::string colourSequence(int fg, int bg);

// Buffers the screen's output and writes it to a file descriptor on flush();
// with `fd` -1 (--quiet) nothing is written.
class Console {
 public:
  Console(ConsoleMode mode, int fd);

  ConsoleMode mode() const { return mode_; }

  void clear();
  // Moves the cursor to `row` and `column`, both counted from 1.
  void moveTo(int row, int column);
  void setColours(int fg, int bg);
  // Writes `text`, then a line break.
  void writeLine(std::string_view text);
  // Gives the terminal back its own colours.
  void resetColours();
  // Writes out what is buffered.
  void flush();

 private:
  ConsoleMode mode_;
  int fd_;
  std::string buffer_;
};

}  // namespace quorl

#endif  // QUORL_APP_CONSOLE_H_
