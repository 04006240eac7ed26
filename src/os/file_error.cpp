#include "os/file_error.h"

#include <cstring>
#include <utility>

namespace quorl {

FileError::FileError(std::string file, std::string reason, int error_number)
    : file_(std::move(file)),
      reason_(std::move(reason)),
      message_(file_ + ": " + reason_),
      error_number_(error_number) {}

FileError systemError(std::string file, const std::string& action,
                      int error_number) {
  return FileError(std::move(file), action + ": " + std::strerror(error_number),
                   error_number);
}

}  // namespace quorl
