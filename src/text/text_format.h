// The text rules behind every character on the console and in the
// bulletins. Text is single-byte code page 437 and passes through unchanged.
#ifndef QUORL_TEXT_TEXT_FORMAT_H_
#define QUORL_TEXT_TEXT_FORMAT_H_

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace quorl {

inline constexpr std::size_t kLineWidth = 80;

// Returns `text` without its leading and trailing spaces (byte 32 only)
// placed in an 80-character line: the left margin gets the smaller half of
// the free room and trailing spaces fill the line. A trimmed text of 80
// characters or more is cut to its first 80.
std::string centerLine(std::string_view text);

// Returns the decimal text of a whole-number single-precision value: a sign
// position (" " or "-"), then the digits when the magnitude is below
// 10,000,000, else the magnitude rounded to 7 significant digits (an exact
// halfway case to even) as "d.dddddd" without trailing zeros, "E+" and a
// two-digit exponent. Values must be whole numbers below 2^63 in magnitude.
std::string numberText(float value);

// Returns the last `n` characters of `text`, or all of it when it has `n`
// characters or fewer.
std::string_view rightPart(std::string_view text, std::size_t n);

// Returns `n` spaces.
std::string spaces(std::size_t n);

// Returns `value`, a whole number, as an integer.
long long wholeScore(float value);

// Returns `time` in UTC as ISO 8601, such as "2026-12-12T04:15:00Z".
std::string isoUtcTime(std::time_t time);

// Returns a local time as a log gives it ("2026-12-13 04:15:00 +0100") in
// words a reader knows: "13 December 2026, 04:15 (UTC+01:00)"; `log_time`
// as it is when it has another form.
std::string readableTime(const std::string& log_time);

// Appends `line` to the file contents `file` as one file line: its bytes
// unchanged, then CR LF.
void appendLine(std::string& file, std::string_view line);

}  // namespace quorl

#endif  // QUORL_TEXT_TEXT_FORMAT_H_
