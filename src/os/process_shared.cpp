// What the process does the same way on every system.
#include <cerrno>
#include <cstdio>

#include "os/process.h"

namespace quorl {

Status writeStandardOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
      std::fflush(stdout) == 0) {
    return Status();
  }
  const int error = errno;
  if (error == EPIPE) {
    return Status(ErrorKind::kNoReader, Status::fromSystem(error).text());
  }
  return Status::fromSystem(error);
}

}  // namespace quorl
