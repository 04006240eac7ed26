/*
 * POSIX versions of the process-level hooks: program arguments, the three standard descriptors,
 * signals that would end a write, terminal output and local time text. Several hooks return fixed
 * values or do nothing on this system.
 */
#include "os/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "os/posix/system_calls.h"

namespace quorl {

std::vector<std::string> programArguments(int argc, char** argv) {
  // Skips argv[0], the program name; with argc 0 the vector is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool optionsTakeSlashes() { return false; }

SystemKind systemKind() { return SystemKind::kPosix; }

void reportFailure(const std::string&) {}

std::string nameFromDos(const std::string& bytes) { return bytes; }

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only descriptors 0 to 2 that are closed, reported as EBADF, get reopened on /dev/null, so
    // files opened later cannot take those numbers.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    // Without /dev/null the process ends at once with status 1.
    if (null < 0) std::_Exit(1);
    // open returns the lowest free descriptor, usually fd itself; otherwise the new descriptor is
    // moved onto fd.
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

// Ignored, a write to a closed pipe or past the file size limit fails with EPIPE or EFBIG instead
// of killing the process.
void ignoreSignalsThatKillWrites() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

const char* terminalType() { return std::getenv("TERM"); }

void writeToTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = systemCalls().write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write or a non-EINTR error gives up on the rest without reporting it.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

const char* lineEnd() { return "\n"; }

void restoreConsole() {}

std::string localTimeText(std::time_t when) {
  std::tm local{};
  char text[64] = "";
  if (::localtime_r(&when, &local) != nullptr) {
    // If localtime_r fails the empty text is returned; a result longer than the buffer also leaves
    // it empty.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  }
  return text;
}

}  // namespace quorl
