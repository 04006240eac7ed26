// The fixtures that every system has.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "os/posix/system_calls.h"
#include "os/testing/fixtures.h"

namespace quorl::testing {

// Opens `path` as a folder through whichever SystemCalls are installed and returns their foldsCase
// answer for that descriptor.
int foldsCase(const std::string& path) {
  const UniqueFd folder(systemCalls().openAt(
      AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  return systemCalls().foldsCase(folder.get());
}

// Calls that answer 1 to every foldsCase question; `use` installs them for as long as the fixture
// lives.
struct FoldingFileSystems::Calls : SystemCalls {
  int foldsCase(int) override { return 1; }
  std::optional<ScopedSystemCalls> use;
};

// The Calls live on the heap so their address stays fixed while `use` refers to them, and `use` is
// emplaced only once they are fully built.
FoldingFileSystems::FoldingFileSystems() : calls_(std::make_unique<Calls>()) {
  calls_->use.emplace(*calls_);
}

FoldingFileSystems::~FoldingFileSystems() = default;

// Creates `path` with mode 0644, or empties it; a failed open is a non-fatal test failure naming
// the path and errno's text, and the invalid descriptor is still returned.
UniqueFd createForWriting(const std::string& path) {
  UniqueFd fd(systemCalls().openAt(
      AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  EXPECT_TRUE(fd.valid()) << path << ": " << std::strerror(errno);
  return fd;
}

}  // namespace quorl::testing
