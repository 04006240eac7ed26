/*
 * Each SystemCalls method hands its arguments to the system call of the same purpose, and the
 * name-based ones resolve both names in the same folder `dir`. exchangeAt and randomBytes hold the
 * fallbacks: exchangeAt reports EINVAL wherever renameat2 exchange is unavailable, and randomBytes
 * turns to /dev/urandom when getrandom cannot fill the buffer. systemCalls returns one shared
 * instance, and signalName names the cleanup signals.
 */
#include "os/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace quorl {

int SystemCalls::openAt(int dir, const char* name, int flags, mode_t mode) {
  return ::openat(dir, name, flags, mode);
}

ssize_t SystemCalls::write(int fd, const void* bytes, std::size_t size) {
  return ::write(fd, bytes, size);
}

int SystemCalls::fsync(int fd) { return ::fsync(fd); }

int SystemCalls::flock(int fd, int operation) { return ::flock(fd, operation); }

int SystemCalls::linkAt(int dir, const char* from, const char* to) {
  // Flags 0 links the entry `from` itself; if `from` is a symbolic link, it is not followed.
  return ::linkat(dir, from, dir, to, 0);
}

int SystemCalls::renameAt(int dir, const char* from, const char* to) {
  return ::renameat(dir, from, dir, to);
}

int SystemCalls::exchangeAt(int dir, const char* a, const char* b) {
#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
  // Called directly: a C library older than the call lacks the wrapper.
  const long result = ::syscall(SYS_renameat2, dir, a, dir, b,
                                static_cast<unsigned>(RENAME_EXCHANGE));
  // ENOSYS, from a kernel without renameat2, becomes EINVAL, so callers see a single error for any
  // case where the names cannot be swapped.
  if (result != 0 && errno == ENOSYS) errno = EINVAL;
  return static_cast<int>(result);
#else
  (void)dir;
  (void)a;
  (void)b;
  errno = EINVAL;
  return -1;
#endif
}

int SystemCalls::unlinkAt(int dir, const char* name) {
  return ::unlinkat(dir, name, 0);
}

int SystemCalls::randomBytes(unsigned char* bytes, std::size_t size) {
  std::size_t have = 0;
  while (have < size) {
    // GRND_NONBLOCK makes the call fail with EAGAIN instead of waiting when the pool is not yet
    // ready; partial results add up in `have`.
    const ssize_t got = ::getrandom(bytes + have, size - have, GRND_NONBLOCK);
    if (got < 0 && errno == EINTR) continue;
    // Any error other than EINTR ends this loop, keeping the bytes already had; /dev/urandom then
    // fills only the rest, from `have` on.
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have == size) return 0;
  // No getrandom (an old kernel): the device, which every Linux has.
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (have < size) {
    const ssize_t got = ::read(fd, bytes + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // A short read from the device, such as a read returning 0, leaves the buffer unfilled and
  // returns -1.
  return have == size ? 0 : -1;
}

SystemCalls& systemCalls() {
  // A function-local static, made on the first call; C++ makes that initialization happen once,
  // even across threads.
  static SystemCalls calls;
  return calls;
}

const char* signalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGXFSZ:
      return "SIGXFSZ";
    default:
      return "a signal";
  }
}

}  // namespace quorl
