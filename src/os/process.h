// The process itself: its standard descriptors, its signals, its terminal
// and its clock.
#ifndef QUORL_OS_PROCESS_H_
#define QUORL_OS_PROCESS_H_

#include <ctime>
#include <string>

namespace quorl {

// Gives each of standard input, output and error that is closed /dev/null,
// so that no file the run opens can take its number and get its text.
void openStandardDescriptors();

// Ignores SIGPIPE (a reader that went away fails a write instead) and
// SIGXFSZ (a size limit fails a write instead), so that each is reported
// as any other failed write.
void ignoreSignalsThatKillWrites();

// True when `error` (an errno value) says that the reader of a pipe went
// away.
bool isClosedPipe(int error);

// True when `fd` is a terminal.
bool isTerminal(int fd);

// Returns `when` as local time, "2026-12-12 04:15:00 +0100".
std::string localTimeText(std::time_t when);

}  // namespace quorl

#endif  // QUORL_OS_PROCESS_H_
