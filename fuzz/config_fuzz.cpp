// Fuzz target: the configuration reader, on bytes alone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/config_file.h"
#include "os/file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const quorl::BulletinPaths paths =
        quorl::parseBulletinPaths(text, "quorl.cnf");
    if (paths.monochrome.empty() || paths.colour.empty() ||
        paths.monochrome.size() > size || paths.colour.size() > size) {
      __builtin_trap();
    }
  } catch (const quorl::FileError&) {
  }
  // Read as the start of a longer file, the text gives the same paths or
  // an error, never others.
  try {
    const quorl::BulletinPaths cut =
        quorl::parseBulletinPaths(text, "quorl.cnf", false);
    const quorl::BulletinPaths whole =
        quorl::parseBulletinPaths(text, "quorl.cnf");
    if (cut.monochrome != whole.monochrome || cut.colour != whole.colour) {
      __builtin_trap();
    }
  } catch (const quorl::FileError&) {
  }
  return 0;
}
