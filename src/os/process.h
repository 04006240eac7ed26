// The process itself: its standard descriptors, its signals, its terminal
// and its clock.
#ifndef QUORL_OS_PROCESS_H_
#define QUORL_OS_PROCESS_H_

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_error.h"

namespace quorl {

enum class SystemKind { kPosix, kWindows };

// Which system the program runs on, for texts written for it (its help).
SystemKind systemKind();

// Writes `line`, a failed run's message, to the system's log of failures
// where it keeps one for programs (Windows: the Application event log,
// source "quorl-bulletin"); nothing on POSIX, where cron and systemd keep
// what a run prints.
void reportFailure(const std::string& line);

// The program's arguments after its name, in UTF-8: on POSIX as given; on
// Windows read as UTF-16 from the system (the ANSI code page cannot hold
// every name) and converted once.
std::vector<std::string> programArguments(int argc, char** argv);

// True where the system's own programs take options as /WORD (and /?),
// as Windows's do: such a word is then an option given wrongly, and a
// path cannot hold a double quote.
bool optionsTakeSlashes();

// Returns a name from the game's configuration, which the DOS game wrote in
// its code page, as the system names files: on POSIX the bytes as they
// are; on Windows decoded from the OEM code page (437 on US systems), as
// Windows does for DOS programs, to UTF-8.
std::string nameFromDos(const std::string& bytes);

// Gives each of standard input, output and error that is closed /dev/null,
// so that no file the run opens can take its number and get its text.
void openStandardDescriptors();

// Ignores SIGPIPE (a reader that went away fails a write instead) and
// SIGXFSZ (a size limit fails a write instead), so that each is reported
// as any other failed write.
void ignoreSignalsThatKillWrites();

// The number of standard output, for isTerminal, writeToTerminal and the
// console.
inline constexpr int kStandardOutput = 1;

// Writes `text` to standard output through the C library's buffer and
// flushes it. Fails as kNoReader when the reader of a pipe went away (a
// pager quit early), else with the system's words.
Status writeStandardOutput(std::string_view text);

// The kind of terminal standard output is, for the screen's choice of
// colours: on POSIX the TERM variable (null when unset); on Windows
// "windows-console" for a console, which draws the screen with escape
// sequences or, where it takes none, with the console's own calls; null
// otherwise.
const char* terminalType();

// Writes `bytes` to the terminal or file `fd` whole, as far as it takes
// them (a closed screen is no reason to stop a run). On a Windows console
// that takes no escape sequences, they are drawn with the console's calls
// (console_escapes.h).
void writeToTerminal(int fd, std::string_view bytes);

// The end of a line the program prints: "\n", or "\r\n" on Windows.
const char* lineEnd();

// Gives the console back the code page and mode it had before the run
// changed them (Windows); nothing elsewhere. Safe to call more than once.
void restoreConsole();

// True when `fd` is a terminal.
bool isTerminal(int fd);

// Returns `when` as local time, "2026-12-12 04:15:00 +0100".
std::string localTimeText(std::time_t when);

}  // namespace quorl

#endif  // QUORL_OS_PROCESS_H_
