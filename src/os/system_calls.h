// The few system calls that replacing files depends on, behind one small
// interface, so that a test can fail any of them at any step without
// tracing the process or running as root. It is also where the calls that
// older kernels or C libraries lack get their fallbacks.
#ifndef QUORL_OS_SYSTEM_CALLS_H_
#define QUORL_OS_SYSTEM_CALLS_H_

#include <sys/types.h>

#include <cstddef>

namespace quorl {

// Each call behaves as the system call of its name: it returns what that
// returns and sets errno as it does.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual int openAt(int dir, const char* name, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* bytes, std::size_t size);
  virtual int fsync(int fd);
  virtual int flock(int fd, int operation);
  virtual int linkAt(int dir, const char* from, const char* to);
  virtual int renameAt(int dir, const char* from, const char* to);
  // Swaps the two names atomically (renameat2 with RENAME_EXCHANGE).
  // Fails with EINVAL where the kernel or the file system cannot.
  virtual int exchangeAt(int dir, const char* a, const char* b);
  virtual int unlinkAt(int dir, const char* name);
  // Fills `bytes` with `size` unpredictable bytes; returns 0, or -1 when
  // no source of them works.
  virtual int randomBytes(unsigned char* bytes, std::size_t size);
};

// The calls as the system makes them.
SystemCalls& systemCalls();

// Returns the name of a cleanup signal, such as "SIGTERM" ("a signal" for
// any other).
const char* signalName(int signal_number);

}  // namespace quorl

#endif  // QUORL_OS_SYSTEM_CALLS_H_
