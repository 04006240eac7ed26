/*
 * Reads a whole file through POSIX calls: it opens the file (creating it when asked), refuses a
 * directory, then reads in 64 KiB chunks until end of file. Descriptor closes the descriptor on
 * every exit, the throws included.
 */
#include "data/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/file_error.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // Copying is deleted so that one descriptor is never closed twice.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string readInputFile(const std::string& path, IfMissing if_missing) {
  const std::string shown = printableText(path);
  int flags = O_RDONLY | O_CLOEXEC;
  if (if_missing == IfMissing::kCreateEmpty) flags |= O_CREAT;
  const Descriptor file(::open(path.c_str(), flags, 0666));
  if (file.get() < 0) throw systemError(shown, "cannot open", errno);

  struct stat info {};
  if (::fstat(file.get(), &info) != 0)
    throw systemError(shown, "cannot read", errno);
  // Opening a directory read-only can succeed, so it is fstat that rejects it.
  if (S_ISDIR(info.st_mode)) throw systemError(shown, "cannot read", EISDIR);

  std::string bytes;
  // st_size is used as a reserve hint only for regular files; other kinds of file are read without
  // one.
  if (S_ISREG(info.st_mode))
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw systemError(shown, "cannot read", errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace quorl
