// The process on Windows: its console and its clock.
#include "os/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <cwchar>

namespace quorl {

namespace {

std::string utf8Of(const wchar_t* text, int length) {
  if (length == 0) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0,
                                       nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr,
                      nullptr);
  return result;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    args.push_back(utf8Of(words[i], static_cast<int>(wcslen(words[i]))));
  }
  LocalFree(words);
  return args;
}

bool optionsTakeSlashes() { return true; }

std::string nameFromDos(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return bytes;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), length, wide.data(), size);
  return utf8Of(wide.data(), size);
}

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
