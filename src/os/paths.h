// How paths are written on the system the program runs on.
#ifndef QUORL_OS_PATHS_H_
#define QUORL_OS_PATHS_H_

#include <cstddef>
#include <string>

namespace quorl {

// How paths are written on this system: whether `c` separates folders
// (the slash; on Windows the backslash too), and how long the root that
// starts `path` is (1 for "/" on POSIX; on Windows 3 for "C:\\", more for
// the long form "\\\\?\\C:\\" and for a share, "\\\\server\\share\\" or
// "\\\\?\\UNC\\server\\share\\", and 1 for a path rooted on the current
// folder's drive, "\\BBS"), 0 for a relative path.
bool isPathSeparator(char c);
std::size_t pathRootLength(const std::string& path);

// The separator the system writes paths with: '/', or '\\' on Windows.
char preferredSeparator();

// Returns `path` written with the system's own separators (on Windows, a
// slash becomes a backslash); as it is on POSIX.
std::string nativePath(std::string path);

// The system's own folder for DOS drive `letter` where the system has
// drives ("C:\\" on Windows), or "" (POSIX).
std::string nativeDriveFolder(char letter);

// The longest path the system takes, in bytes (PATH_MAX on POSIX, the
// long form's 32,767 on Windows).
std::size_t maxPathLength();

// The path of the system's device that discards what is written to it
// ("/dev/null"; "NUL" on Windows).
const char* nullDevicePath();

}  // namespace quorl

#endif  // QUORL_OS_PATHS_H_
