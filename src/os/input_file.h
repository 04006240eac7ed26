// Reading one of the game's files: only regular files, never blocking, and
// never more than the caller bounds.
#ifndef QUORL_OS_INPUT_FILE_H_
#define QUORL_OS_INPUT_FILE_H_


#include <cstdint>
#include <string>

#include "os/file_info.h"
#include "os/trusted_path.h"

namespace quorl {

enum class IfMissing {
  kFail,         // a missing file is an error
  kCreateEmpty,  // a missing file is created empty and read as empty
  kReadAsEmpty,  // a missing file is read as empty and not created
};

class InputFile {
 public:
  // Opens the file at `path` without blocking and checks, before reading a
  // byte, that it is a regular file: a FIFO, a device, a socket or a folder
  // is refused. The path goes through the gate (walkTrusted) for
  // `purpose`, and a run as root reads only files that root owns in truth,
  // with one name, that no one else may write, ACL entries included. A file created by kCreateEmpty
  // gets mode 0666 less the umask. Throws FileError naming `shown` when the
  // file cannot be opened or is refused.
  InputFile(const std::string& path, std::string shown, IfMissing if_missing,
            Purpose purpose);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The file's size when it was opened (0 for a missing kReadAsEmpty file).
  std::uint64_t size() const;

  // Returns the file's first bytes, at most `limit` of them. Throws
  // FileError when reading fails, and std::bad_alloc when memory runs out.
  std::string readUpTo(std::uint64_t limit);

  // True when the file's size or modification time now differ from when it
  // was opened.
  bool changedSinceOpened() const;

 private:
  std::string shown_;
  int fd_ = -1;
  FileInfo opened_{};
};

}  // namespace quorl

#endif  // QUORL_OS_INPUT_FILE_H_
