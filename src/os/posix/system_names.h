// The POSIX names that the layers above use for open flags, file kinds,
// permission bits and lock types, on every system this program is built
// for: the system's own where it has them, and on Windows the same names
// with values of their own, which the Windows implementation of the seam
// gives their meaning. Descriptors are the seam's, not the C library's.
#ifndef QUORL_OS_SYSTEM_NAMES_H_
#define QUORL_OS_SYSTEM_NAMES_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#ifdef _WIN32
using uid_t = std::uint32_t;
using gid_t = std::uint32_t;

// The one account a Windows run acts as, and owns every file as: never
// root (0), so that the rules for runs that start as root never apply.
inline constexpr uid_t kWindowsUser = 1000;
inline uid_t geteuid() { return kWindowsUser; }
inline gid_t getegid() { return kWindowsUser; }

#define O_PATH 0x01000000
#define O_NOFOLLOW 0x02000000
#define O_DIRECTORY 0x04000000
#define O_CLOEXEC 0x08000000
#define O_NONBLOCK 0x10000000
#define O_NOCTTY 0
#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define F_RDLCK 0
#define F_WRLCK 1
#define F_UNLCK 2
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#endif
#ifndef S_IFSOCK
#define S_IFSOCK 0140000
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) (((m)&S_IFMT) == S_IFSOCK)
#endif
#ifndef S_ISVTX
#define S_ISVTX 01000
#endif
#ifndef S_IRGRP
#define S_IRGRP 0040
#define S_IWGRP 0020
#define S_IXGRP 0010
#define S_IROTH 0004
#define S_IWOTH 0002
#define S_IXOTH 0001
#endif
#ifndef NAME_MAX
#define NAME_MAX 255
#endif
#endif  // _WIN32

#endif  // QUORL_OS_SYSTEM_NAMES_H_
