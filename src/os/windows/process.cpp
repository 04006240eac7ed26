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

#include "os/console_escapes.h"
#include "os/posix/system_calls.h"
#include "os/windows/unicode.h"

namespace quorl {

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    args.push_back(narrow(words[i]));
  }
  LocalFree(words);
  return args;
}

bool optionsTakeSlashes() { return true; }

SystemKind systemKind() { return SystemKind::kWindows; }

void reportFailure(const std::string& line) {
  const HANDLE log = RegisterEventSourceW(nullptr, L"quorl-bulletin");
  if (log == nullptr) return;
  const std::wstring text = wide(line);
  const wchar_t* strings[] = {text.c_str()};
  ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(log);
}

std::string nameFromDos(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  const std::wstring name = wide(bytes, CP_OEMCP);
  return name.empty() ? bytes : narrow(name);
}

void openStandardDescriptors() {}

namespace {

// The console as the run found it, saved before the run first changes it.
struct SavedConsole {
  bool saved = false;
  UINT code_page = 0;
  DWORD mode = 0;
  WORD attributes = 7;
  bool escapes = false;  // the console takes escape sequences
};
SavedConsole g_console;

HANDLE standardHandle(int fd) {
  return GetStdHandle(fd == 0   ? STD_INPUT_HANDLE
                      : fd == 1 ? STD_OUTPUT_HANDLE
                                : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

void saveConsole() {
  if (g_console.saved) return;
  const HANDLE out = standardHandle(1);
  g_console.code_page = GetConsoleOutputCP();
  if (!GetConsoleMode(out, &g_console.mode)) g_console.mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    g_console.attributes = info.wAttributes;
  }
  g_console.saved = true;
}

// A console that takes no escape sequences, drawn with its own calls.
class AttributeConsole : public ConsoleTarget {
 public:
  explicit AttributeConsole(HANDLE handle) : handle_(handle) {}
  void text(std::string_view utf8) override {
    const std::wstring wide_text = wide(utf8);
    DWORD written = 0;
    WriteConsoleW(handle_, wide_text.data(),
                  static_cast<DWORD>(wide_text.size()), &written, nullptr);
  }
  void clear() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle_, &info)) return;
    const DWORD cells =
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    const COORD origin{0, 0};
    FillConsoleOutputCharacterW(handle_, L' ', cells, origin, &done);
    FillConsoleOutputAttribute(handle_, info.wAttributes, cells, origin, &done);
    SetConsoleCursorPosition(handle_, origin);
  }
  void moveTo(int row, int column) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    SHORT top = 0;
    if (GetConsoleScreenBufferInfo(handle_, &info)) top = info.srWindow.Top;
    SetConsoleCursorPosition(handle_, COORD{static_cast<SHORT>(column - 1),
                                            static_cast<SHORT>(top + row - 1)});
  }
  void colours(int foreground, int background) override {
    SetConsoleTextAttribute(
        handle_, static_cast<WORD>((foreground & 15) | (background & 15) << 4));
  }
  void reset() override {
    SetConsoleTextAttribute(handle_, g_console.attributes);
  }

 private:
  HANDLE handle_;
};

}  // namespace

void ignoreSignalsThatKillWrites() {
  // Bulletins and --show are UTF-8 on a console, as they are on a Linux
  // terminal, and standard output carries their bytes as they are: the
  // bulletins' own CR LF, never a CR more. The console gets its code page
  // back at the end (restoreConsole).
  saveConsole();
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool isTerminal(int fd) {
  const HANDLE handle = standardHandle(fd);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  if (fd == 1) {
    // A console that takes escape sequences (Windows 10 and later) gets
    // them; a classic one is drawn with its own calls.
    saveConsole();
    g_console.escapes =
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                   ENABLE_PROCESSED_OUTPUT) != 0;
  }
  return true;
}

const char* terminalType() {
  return isConsole(standardHandle(1)) ? "windows-console" : nullptr;
}

void writeToTerminal(int fd, std::string_view bytes) {
  const HANDLE handle = standardHandle(fd);
  if (fd == 1 && isConsole(handle) && !g_console.escapes) {
    AttributeConsole console(handle);
    playEscapes(bytes, console);
    return;
  }
  while (!bytes.empty()) {
    const ssize_t written = systemCalls().write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

const char* lineEnd() { return "\r\n"; }

void restoreConsole() {
  if (!g_console.saved) return;
  const HANDLE out = standardHandle(1);
  SetConsoleOutputCP(g_console.code_page);
  if (g_console.mode != 0) SetConsoleMode(out, g_console.mode);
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
