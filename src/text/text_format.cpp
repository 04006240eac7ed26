#include "text/text_format.h"

#include <cmath>
#include <cstdint>

namespace quorl {

std::string centerLine(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return spaces(kLineWidth);
  const std::size_t last = text.find_last_not_of(' ');
  std::string_view trimmed = text.substr(first, last - first + 1);
  if (trimmed.size() > kLineWidth) trimmed = trimmed.substr(0, kLineWidth);

  const std::size_t left = (kLineWidth - trimmed.size()) / 2;
  std::string line = spaces(left);
  line += trimmed;
  line.append(kLineWidth - line.size(), ' ');
  return line;
}

std::string numberText(float value) {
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
  for (std::uint64_t rest = magnitude; rest >= 10'000'000; rest /= 10) {
    divisor *= 10;
    ++exponent;
  }
  std::uint64_t digits = magnitude / divisor;
  const std::uint64_t dropped = magnitude % divisor;
  const std::uint64_t half = divisor / 2;
  if (dropped > half || (dropped == half && digits % 2 == 1)) ++digits;
  exponent += 6;
  if (digits == 10'000'000) {
    digits /= 10;
    ++exponent;
  }

  std::string mantissa = std::to_string(digits);
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  text += mantissa[0];
  if (mantissa.size() > 1) {
    text += '.';
    text.append(mantissa, 1);
  }
  text += "E+";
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
  std::tm parts{};
  ::gmtime_r(&time, &parts);
  char text[32];
  const std::size_t length =
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text, length);
}

}  // namespace quorl
