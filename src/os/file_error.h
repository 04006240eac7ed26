// The failures a run reports: mostly a file and what went wrong with it.
#ifndef QUORL_OS_FILE_ERROR_H_
#define QUORL_OS_FILE_ERROR_H_

#include <exception>
#include <string>
#include <utility>

namespace quorl {

class FileError : public std::exception {
 public:
  FileError(std::string file, std::string reason, int error_number = 0);

  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }
  // The errno value behind the failure; 0 when there is none.
  int errorNumber() const { return error_number_; }
  // "<file>: <reason>".
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string file_;
  std::string reason_;
  std::string message_;
  int error_number_;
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

// Returns a FileError for `file` whose reason is `action`, a colon and the
// system's text for `error_number` (an errno value).
FileError systemError(std::string file, const std::string& action,
                      int error_number);

}  // namespace quorl

#endif  // QUORL_OS_FILE_ERROR_H_
