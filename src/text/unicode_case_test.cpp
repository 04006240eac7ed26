/*
 * Checks that equalFoldingCase matches letters across cases in each folded script, keeps accented
 * and unaccented letters apart, leaves non-letters unpaired, and passes invalid bytes through
 * while still folding the ASCII that follows them.
 */
#include "text/unicode_case.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(UnicodeCase, FoldsTheLettersOfEachScriptAFoldingFileSystemKnows) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"PLAYER.DAT", "player.dat", true},
      {"\xC3\x89QUIPE", "\xC3\xA9quipe", true},            // ÉQUIPE, équipe
      {"\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x82\xC3\xB3" "d\xC5\xBA", true},  // ŁÓDŹ
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91",                  // ΣΟΦΙΑ
       "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1", true},
      {"\xCF\x82", "\xCF\x83", true},                        // ς, σ
      {"\xD0\x98\xD0\x93\xD0\xA0\xD0\x90",                  // ИГРА
       "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0", true},
      {"\xD0\x81", "\xD1\x91", true},                        // Ё, ё
      {"\xC3\x89", "E", false},                              // É is no E
      {"\xC3\x97", "\xC3\xB7", false},                       // × and ÷ stay
      {"\xFF\xC3", "\xFF\xC3", true},                        // no UTF-8
      {"\xFF" "A", "\xFF" "a", true},
      {"\xC0\x81", "\xC0\x81", true},                        // overlong kept
  };
  // Equality depends on both sides folding alike: "\xFF" "A" matches "\xFF" "a" because 0xFF is
  // copied and A folds to a.
  for (const Case& c : cases) {
    EXPECT_EQ(equalFoldingCase(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace quorl
