// The few escape sequences the progress screen is drawn with (clear the
// screen, move the cursor, set the text palette's colours, reset), turned
// back into drawing steps: for a console that takes no escape sequences
// (the console of Windows 7 and 8.1), which the layer draws through its
// own calls instead.
#ifndef QUORL_OS_CONSOLE_ESCAPES_H_
#define QUORL_OS_CONSOLE_ESCAPES_H_

#include <string_view>

namespace quorl {

// What a console is told to do. Colours are the text palette's indices,
// 0 to 15 (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white, 8 to 15 their bright forms), as a Windows console's attribute
// bits have them.
class ConsoleTarget {
 public:
  virtual ~ConsoleTarget() = default;
  virtual void text(std::string_view utf8) = 0;
  virtual void clear() = 0;
  // Row and column counted from 1.
  virtual void moveTo(int row, int column) = 0;
  virtual void colours(int foreground, int background) = 0;
  // The console's own colours again.
  virtual void reset() = 0;
};

// Tells `target` what `bytes` (text with the sequences ESC[2J, ESC[H,
// ESC[ROW;COLUMNH, ESC[0;FG;BGm and ESC[0m) draw, in order. Any other
// sequence is passed over.
void playEscapes(std::string_view bytes, ConsoleTarget& target);

}  // namespace quorl

#endif  // QUORL_OS_CONSOLE_ESCAPES_H_
