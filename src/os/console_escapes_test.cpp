#include "os/console_escapes.h"

#include <gtest/gtest.h>

#include <string>

#include "app/console.h"

namespace quorl {
namespace {

// Writes down what it is told.
class Recorder : public ConsoleTarget {
 public:
  std::string steps;
  void text(std::string_view utf8) override {
    steps += "text(" + std::string(utf8) + ")";
  }
  void clear() override { steps += "clear"; }
  void moveTo(int row, int column) override {
    steps += "move(" + std::to_string(row) + "," + std::to_string(column) + ")";
  }
  void colours(int foreground, int background) override {
    steps += "colours(" + std::to_string(foreground) + "," +
             std::to_string(background) + ")";
  }
  void reset() override { steps += "reset"; }
};

// A console without escape sequences is drawn in the same steps as the
// screen's sequences say: the palette's colours come back as they were
// given, which are a Windows console's attribute bits.
TEST(PlayEscapes, DrawsWhatTheScreensSequencesSay) {
  std::string screen = "\x1b[2J\x1b[H\x1b[4;22H";
  screen += colourSequence(3, 12) + "Title\r\n";
  screen += colourSequence(15, 1) + "S O R T I N G" + colourSequence(7, 0);
  screen += "caf\xc3\xa9\x1b[0m\x1b[?25l\x1b[13;1H\x1b[0m";
  Recorder recorder;
  playEscapes(screen, recorder);
  EXPECT_EQ(recorder.steps,
            "clear"
            "move(1,1)"
            "move(4,22)"
            "colours(3,12)text(Title\r\n)"
            "colours(15,1)text(S O R T I N G)"
            "colours(7,0)text(caf\xc3\xa9)reset"
            "move(13,1)reset");
  for (int fg = 0; fg < 16; ++fg) {
    Recorder one;
    playEscapes(colourSequence(fg, 15 - fg), one);
    EXPECT_EQ(one.steps, "colours(" + std::to_string(fg) + "," +
                             std::to_string(15 - fg) + ")");
  }
  Recorder cut;
  playEscapes("ab\x1b[1", cut);
  EXPECT_EQ(cut.steps, "text(ab)");
}

}  // namespace
}  // namespace quorl
