/*
 * Builds the fixed-width text of the console and bulletins: centred 80-column lines, sign-prefixed
 * number text that switches to a seven-digit exponent form at ten million, cut and padded fields,
 * CR LF file lines and two time texts. centerLine pads with spaces. The time functions use
 * arithmetic and string positions only: isoUtcTime works from a second count, and readableTime
 * from a log string with fixed positions.
 */
#include "text/text_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quorl {

std::string centerLine(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return spaces(kLineWidth);
  const std::size_t last = text.find_last_not_of(' ');
  std::string_view trimmed = text.substr(first, last - first + 1);
  if (trimmed.size() > kLineWidth) trimmed = trimmed.substr(0, kLineWidth);

  // The left margin takes the smaller half. 18 characters leave 62, so 31 go on each side; 15
  // leave 65, so 32 go before and 33 after. Cutting the text first keeps this subtraction from
  // wrapping.
  const std::size_t left = (kLineWidth - trimmed.size()) / 2;
  std::string line = spaces(left);
  line += trimmed;
  line.append(kLineWidth - line.size(), ' ');
  return line;
}

std::string numberText(float value) {
  // Negative zero does not compare below zero, so it prints as " 0".
  std::string text(value < 0 ? "-" : " ");
  const auto magnitude =
      static_cast<std::uint64_t>(std::fabs(static_cast<double>(value)));
  if (magnitude < 10'000'000) {
    text += std::to_string(magnitude);
    return text;
  }

  // Keep the leading 7 digits, rounding what is dropped half to even.
  int exponent = 0;
  std::uint64_t divisor = 1;
  // Counts the digits beyond the leading seven. 12,345,678 gives divisor 10 and exponent 1, so
  // 1,234,567 is kept and 8 is dropped.
  for (std::uint64_t rest = magnitude; rest >= 10'000'000; rest /= 10) {
    divisor *= 10;
    ++exponent;
  }
  std::uint64_t digits = magnitude / divisor;
  const std::uint64_t dropped = magnitude % divisor;
  const std::uint64_t half = divisor / 2;
  // With a half of 5, a dropped 8 lifts 1,234,567 to 1,234,568; a dropped value of exactly 5 lifts
  // only an odd last digit.
  if (dropped > half || (dropped == half && digits % 2 == 1)) ++digits;
  exponent += 6;
  // Rounding up from 9,999,999 carries into an eighth digit; dividing by ten restores seven digits
  // and adds one to the power.
  if (digits == 10'000'000) {
    digits /= 10;
    ++exponent;
  }

  std::string mantissa = std::to_string(digits);
  // The leading digit is never zero, so at least one digit survives the trim: 1,000,000 becomes
  // "1", giving 1E+07.
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  text += mantissa[0];
  if (mantissa.size() > 1) {
    text += '.';
    text.append(mantissa, 1);
  }
  text += "E+";
  // The exponent is at least 7 here, so one pad zero gives two digits.
  if (exponent < 10) text += '0';
  text += std::to_string(exponent);
  return text;
}

std::string_view rightPart(std::string_view text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

std::string spaces(std::size_t n) { return std::string(n, ' '); }

void appendLine(std::string& file, std::string_view line) {
  file += line;
  file += "\r\n";
}

long long wholeScore(float value) { return static_cast<long long>(value); }

std::string isoUtcTime(std::time_t time) {
  // The date of a day count since 1970 by the proleptic Gregorian calendar
  // (days_from_civil's inverse), with no call to the system.
  const long long seconds = static_cast<long long>(time);
  // Division truncates toward zero, so a negative remainder moves into 0..86399 with one day less:
  // -1 becomes day -1 at 86,399 seconds.
  long long days = seconds / 86400;
  long long of_day = seconds % 86400;
  if (of_day < 0) {
    of_day += 86400;
    --days;
  }
  // Counting from 0000-03-01 puts each leap day at the end of a year; era is the floor-divided
  // 400-year cycle. For time 0 the steps give era 4, of_era 135,080, year_of_era 369, day_of_year
  // 306 and month_index 10, which is 1 January 1970.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long of_era = days - era * 146097;
  const long long year_of_era =
      (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const long long day_of_year =
      of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_index = (5 * day_of_year + 2) / 153;
  const long long day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const long long month = month_index < 10 ? month_index + 3 : month_index - 9;
  const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[160];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                year, month, day, of_day / 3600, of_day / 60 % 60, of_day % 60);
  return text;
}

std::string readableTime(const std::string& log_time) {
  static constexpr const char* kMonths[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // YYYY-MM-DD HH:MM:SS +HHMM
  const auto digits = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      const char c = log_time[i];
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  // The size test comes first, so every later index and each digits call stays inside the string.
  if (log_time.size() != 25 || log_time[4] != '-' || log_time[7] != '-' ||
      log_time[10] != ' ' || log_time[13] != ':' || log_time[19] != ' ' ||
      (log_time[20] != '+' && log_time[20] != '-')) {
    return log_time;
  }
  const int year = digits(0, 4);
  const int month = digits(5, 2);
  const int day = digits(8, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || digits(11, 2) < 0 ||
      digits(14, 2) < 0 || digits(21, 4) < 0) {
    return log_time;
  }
  // Seconds are dropped and the day loses its leading zero, so "+0100" becomes "UTC+01:00".
  return std::to_string(day) + " " + kMonths[month - 1] + " " +
         log_time.substr(0, 4) + ", " + log_time.substr(11, 5) + " (UTC" +
         log_time.substr(20, 3) + ":" + log_time.substr(23, 2) + ")";
}

}  // namespace quorl
