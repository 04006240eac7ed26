// The process on Windows: its console and its clock.
#include "os/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace quorl {

void openStandardDescriptors() {}

void ignoreSignalsThatKillWrites() {
  // Bulletins and --show are UTF-8 on a console, as they are on a Linux
  // terminal, and standard output carries their bytes as they are: the
  // bulletins' own CR LF, never a CR more.
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool isClosedPipe(int error) { return error == EPIPE; }

bool isTerminal(int fd) {
  const HANDLE handle = GetStdHandle(fd == 0   ? STD_INPUT_HANDLE
                                     : fd == 1 ? STD_OUTPUT_HANDLE
                                               : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  // A console that takes escape sequences (Windows 10 and later) shows the
  // screen; a classic console that cannot gets the plain lines.
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                    ENABLE_PROCESSED_OUTPUT) != 0;
}

std::string localTimeText(std::time_t when) {
  std::tm local{};
  std::tm utc{};
  if (localtime_s(&local, &when) != 0 || gmtime_s(&utc, &when) != 0) {
    return "";
  }
  char text[64] = "";
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // The offset from UTC, as %z gives it on POSIX.
  std::tm utc_as_local = utc;
  utc_as_local.tm_isdst = local.tm_isdst;
  const long offset = static_cast<long>(
      std::difftime(std::mktime(&local), std::mktime(&utc_as_local)) / 60);
  char zone[16];
  std::snprintf(zone, sizeof zone, " %c%02ld%02ld", offset < 0 ? '-' : '+',
                (offset < 0 ? -offset : offset) / 60,
                (offset < 0 ? -offset : offset) % 60);
  return std::string(text) + zone;
}

}  // namespace quorl
