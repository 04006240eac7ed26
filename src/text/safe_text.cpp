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

}  // namespace quorl
