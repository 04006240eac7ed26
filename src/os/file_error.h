// The failures a run reports, and the outcome of each of this layer's
// operations: a kind that callers act on, the system's own words for it,
// and for a failure the file it is about.
#ifndef QUORL_OS_FILE_ERROR_H_
#define QUORL_OS_FILE_ERROR_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorl {

// What kind of failure it is, for callers that act on it.
enum class ErrorKind {
  kNotFound,      // a file or folder is not there
  kRefused,       // not allowed, or refused by this program's rules
  kInUse,         // another program holds the file
  kExists,        // the name is taken
  kIo,            // the system failed to read or write
  kNoSpace,       // the disk, a quota or a size limit is full
  kUsage,         // asked wrongly
  kOutOfMemory,   // memory ran out
  kNotSupported,  // the system or the file system cannot do it
  kInterrupted,   // a stop signal or console event came meanwhile
  kWouldBlock,    // a reader or a lock is not ready now
  kNoReader,      // a FIFO no program reads, a device that is not there
  kIsFolder,      // a folder where a file was wanted
  kTooLong,       // a name or path longer than the system takes
  kLoop,          // too many links on the way
};

class FileError : public std::exception {
 public:
  FileError(std::string file, std::string reason,
            ErrorKind kind = ErrorKind::kRefused, std::string subject = "");

  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  ErrorKind kind() const { return kind_; }
  // The path the failure is about when it is not `file` itself, such as
  // the first missing folder on the way to it; else "".
  const std::string& subject() const { return subject_; }
  // "<file>: <reason>".
  const char* what() const noexcept override { return message_.c_str(); }
  // The same failure with `more` added to its reason ("; ...").
  FileError withMore(const std::string& more) const {
    return FileError(file_, reason_ + more, kind_, subject_);
  }

 private:
  std::string file_;
  std::string reason_;
  std::string message_;
  ErrorKind kind_;
  std::string subject_;
};

// The outcome of one operation: success, or a kind with the system's own
// words for it ("No space left on device").
class Status {
 public:
  Status() = default;
  Status(ErrorKind kind, std::string text)
      : failed_(true), kind_(kind), text_(std::move(text)) {}
  // The outcome of a system call that failed with `error_number` (an errno
  // value); for this layer's implementations.
  static Status fromSystem(int error_number);

  bool ok() const { return !failed_; }
  // The kind of failure; meaningless for success.
  ErrorKind kind() const { return kind_; }
  // The system's words for the failure; "" for success.
  const std::string& text() const { return text_; }
  // The failure as a FileError about `file`: "<action>: <text>".
  FileError error(std::string file, const std::string& action) const {
    return FileError(std::move(file), action + ": " + text_, kind_);
  }

 private:
  bool failed_ = false;
  ErrorKind kind_ = ErrorKind::kIo;
  std::string text_;
};

// An option given wrongly (exit status 2): an unknown one, a value that
// does not fit, a user that does not exist. what() is one line without the
// program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kind of the errno value `error_number`; for this layer's
// implementations.
ErrorKind kindOfSystemError(int error_number);

// An errno value of `kind`, as a failed call would set it; for this
// layer's implementations and their fault injection.
int systemErrorOfKind(ErrorKind kind);

// Returns a FileError for `file` whose reason is `action`, a colon and the
// system's text for `error_number` (an errno value); for this layer's
// implementations.
FileError systemError(std::string file, const std::string& action,
                      int error_number);

}  // namespace quorl

#endif  // QUORL_OS_FILE_ERROR_H_
