/*
 * Builds FileError messages and maps errno values to ErrorKind and back. kindOfSystemError folds
 * several errno values into each kind, and any unlisted value becomes kIo. systemErrorOfKind picks
 * one errno per kind, so a round trip can change the number: EROFS gives kRefused, which gives
 * EACCES. Status::fromSystem and systemError both use this mapping and add strerror's text.
 */
#include "os/file_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace quorl {

// message_ is built from file_ and reason_ after they have been moved in; this works only because
// the header declares file_ and reason_ before message_.
FileError::FileError(std::string file, std::string reason, ErrorKind kind,
                     std::string subject)
    : file_(std::move(file)),
      reason_(std::move(reason)),
      message_(file_ + ": " + reason_),
      kind_(kind),
      subject_(std::move(subject)) {}

Status Status::fromSystem(int error_number) {
  return Status(kindOfSystemError(error_number), std::strerror(error_number));
}

ErrorKind kindOfSystemError(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorKind::kRefused;
    case EBUSY:
    case ETXTBSY:
      return ErrorKind::kInUse;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorKind::kExists;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return ErrorKind::kNoSpace;
    case ENOMEM:
      return ErrorKind::kOutOfMemory;
    // The ENOTSUP and EWOULDBLOCK labels are guarded because on some systems they equal EOPNOTSUPP
    // and EAGAIN, and duplicate case labels would not compile.
    case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:
    case EXDEV:
    case EMLINK:
      return ErrorKind::kNotSupported;
    case EINTR:
      return ErrorKind::kInterrupted;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return ErrorKind::kWouldBlock;
    case ENXIO:
      return ErrorKind::kNoReader;
    case EISDIR:
      return ErrorKind::kIsFolder;
    case ENAMETOOLONG:
      return ErrorKind::kTooLong;
    case ELOOP:
      return ErrorKind::kLoop;
    case EINVAL:
      return ErrorKind::kUsage;
    default:
      return ErrorKind::kIo;
  }
}

int systemErrorOfKind(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNotFound:
      return ENOENT;
    case ErrorKind::kRefused:
      return EACCES;
    case ErrorKind::kInUse:
      return EBUSY;
    case ErrorKind::kExists:
      return EEXIST;
    case ErrorKind::kIo:
      return EIO;
    case ErrorKind::kNoSpace:
      return ENOSPC;
    case ErrorKind::kUsage:
      return EINVAL;
    case ErrorKind::kOutOfMemory:
      return ENOMEM;
    case ErrorKind::kNotSupported:
      return EOPNOTSUPP;
    case ErrorKind::kInterrupted:
      return EINTR;
    case ErrorKind::kWouldBlock:
      return EAGAIN;
    case ErrorKind::kNoReader:
      return ENXIO;
    case ErrorKind::kIsFolder:
      return EISDIR;
    case ErrorKind::kTooLong:
      return ENAMETOOLONG;
    case ErrorKind::kLoop:
      return ELOOP;
  }
  // This is reached only for a value outside the named enumerators, because every named kind
  // returns inside the switch.
  return EIO;
}

FileError systemError(std::string file, const std::string& action,
                      int error_number) {
  return FileError(std::move(file), action + ": " + std::strerror(error_number),
                   kindOfSystemError(error_number));
}

}  // namespace quorl
