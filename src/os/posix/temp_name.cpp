/*
 * Builds and recognizes the names of temporary files, each made of a dot, a stem, a dot,
 * kTempMarker and a suffix of kTempSuffixLength letters. The suffix's letters come from random
 * bytes of the calls in use, so a test that installs other calls or fails randomBytes decides
 * them. tempStem shortens a name so that its temporary name fits a folder's name limit.
 * isTempNameOf checks an entry against a known stem, and isTempName against whatever stem its
 * length allows. newTempName returns "" when no random bytes can be had.
 */
#include "os/temp_name.h"

#include <algorithm>
#include <cassert>

#include "os/posix/system_calls.h"

namespace quorl {
namespace {

constexpr std::string_view kSuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The dot before NAME, the dot after it, the marker and the suffix.
constexpr std::size_t kAddedLength = 2 + kTempMarker.size() + kTempSuffixLength;

}  // namespace

std::string tempStem(const std::string& name, std::size_t name_limit) {
  assert(name_limit > kAddedLength);
  // Keeps at most name_limit - kAddedLength characters, so the stem plus the added parts never
  // exceeds name_limit.
  return name.substr(0, std::min(name.size(), name_limit - kAddedLength));
}

bool isTempNameOf(std::string_view entry, std::string_view stem) {
  if (entry.size() != stem.size() + kAddedLength) return false;
  if (entry[0] != '.' || entry.substr(1, stem.size()) != stem ||
      entry[stem.size() + 1] != '.') {
    return false;
  }
  entry.remove_prefix(stem.size() + 2);
  if (entry.substr(0, kTempMarker.size()) != kTempMarker) return false;
  entry.remove_prefix(kTempMarker.size());
  return std::all_of(entry.begin(), entry.end(), [](char c) {
    return kSuffixLetters.find(c) != std::string_view::npos;
  });
}

// The stem's length is fixed by the entry's length, so there is exactly one stem to try even when
// the name holds more dots.
bool isTempName(std::string_view entry) {
  // The stem may itself hold dots: try the one that fits the length.
  return entry.size() > kAddedLength &&
         isTempNameOf(entry, entry.substr(1, entry.size() - kAddedLength));
}

std::string newTempName(const std::string& stem) {
  SystemCalls& calls = systemCalls();
  unsigned char bytes[kTempSuffixLength];
  if (calls.randomBytes(bytes, sizeof bytes) != 0) return "";
  std::string name = "." + stem + "." + std::string(kTempMarker);
  for (unsigned char byte : bytes) {
    // Each byte picks a letter by its remainder over the 62 letters: byte 65 gives 65 % 62 = 3,
    // which is 'D'.
    name += kSuffixLetters[byte % kSuffixLetters.size()];
  }
  return name;
}

}  // namespace quorl
