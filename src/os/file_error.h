// The failures a run reports: mostly a file and what went wrong with it,
// with the system's error number behind it and, where one is known, the
// thing it is about (the first missing folder on a path).
#ifndef QUORL_OS_FILE_ERROR_H_
#define QUORL_OS_FILE_ERROR_H_

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorl {

// What kind of failure a FileError is, for callers that act on it.
enum class ErrorKind {
  kNotFound,     // a file or folder is not there
  kRefused,      // not allowed, or refused by this program's rules
  kIo,           // the system failed to read or write
  kOutOfMemory,  // memory ran out
};

class FileError : public std::exception {
 public:
  FileError(std::string file, std::string reason, int error_number = 0,
            std::string subject = "");

  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  // The errno value behind the failure; 0 when there is none.
  int errorNumber() const { return error_number_; }
  // The kind, from the errno value: kRefused when there is none.
  ErrorKind kind() const;
  // The path the failure is about when it is not `file` itself, such as
  // the first missing folder on the way to it; else "".
  const std::string& subject() const { return subject_; }
  // "<file>: <reason>".
  const char* what() const noexcept override { return message_.c_str(); }
  // The same failure with `more` added to its reason ("; ...").
  FileError withMore(const std::string& more) const {
    return FileError(file_, reason_ + more, error_number_, subject_);
  }

 private:
  std::string file_;
  std::string reason_;
  std::string message_;
  int error_number_;
  std::string subject_;
};

// A failure that is about no one file, such as a current folder that can no
// longer be found. what() is the whole line without the program's name.
class RunError : public std::exception {
 public:
  explicit RunError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// An option given wrongly (exit status 2): an unknown one, a value that
// does not fit, a user that does not exist. what() is one line without the
// program's name.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns a FileError for `file` whose reason is `action`, a colon and the
// system's text for `error_number` (an errno value).
FileError systemError(std::string file, const std::string& action,
                      int error_number);

}  // namespace quorl

#endif  // QUORL_OS_FILE_ERROR_H_
