#include "os/file_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace quorl {

FileError::FileError(std::string file, std::string reason, int error_number,
                     std::string subject)
    : file_(std::move(file)),
      reason_(std::move(reason)),
      message_(file_ + ": " + reason_),
      error_number_(error_number),
      subject_(std::move(subject)) {}

ErrorKind FileError::kind() const {
  switch (error_number_) {
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kNotFound;
    case ENOMEM:
      return ErrorKind::kOutOfMemory;
    case 0:
    case EACCES:
    case EPERM:
    case ELOOP:
    case EEXIST:
    case EISDIR:
      return ErrorKind::kRefused;
    default:
      return ErrorKind::kIo;
  }
}

FileError systemError(std::string file, const std::string& action,
                      int error_number) {
  return FileError(std::move(file), action + ": " + std::strerror(error_number),
                   error_number);
}

}  // namespace quorl
