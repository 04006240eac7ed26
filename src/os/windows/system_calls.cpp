// The seam on Windows: the same calls, made of Win32 ones. A descriptor is
// an index into a table of handles, each with the full path it was opened
// by (in the long "\\?\" form). 0, 1 and 2 are the standard handles. Names
// are UTF-8 outside and UTF-16 inside.
//
// The promises it keeps, and those it cannot:
//  - A name is opened relative to its folder's handle (NtCreateFile with a
//    RootDirectory), so a folder swapped meanwhile changes nothing for an
//    open, as on POSIX. Renames, hard links and removals are still made by
//    the folder's path as it was opened (Win32 makes them by path), so a
//    folder swapped between the open and such a call is not noticed there.
//  - A symbolic link or a junction is followed as Windows follows it; its
//    text is the path it leads to now, so one that leads nowhere is as a
//    missing file. Other reparse points (a cloud placeholder) are the file
//    itself.
//  - A rename that Windows refuses because another program holds the file
//    open waits for it; one refused for want of rights fails at once.
#include "os/posix/system_calls.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "os/folder.h"
#include "os/temp_files.h"
#include "os/windows/unicode.h"
#include "text/ascii_case.h"

namespace quorl {
namespace {

struct Entry {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring path;  // full, in the long form
  bool used = false;
};

std::mutex g_table_lock;
std::vector<Entry> g_table(3);

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
      return EBUSY;
    case ERROR_LOCK_VIOLATION:
      return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// Fails the call with the last Win32 error.
int failed() {
  errno = errnoOf(GetLastError());
  return -1;
}

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring currentFolderWide();

// `path` in the long form: "\\?\C:\A\B", every "." and ".." resolved.
std::wstring longForm(const std::wstring& path) {
  std::wstring rest = path;
  std::wstring prefix;
  if (rest.rfind(L"\\\\?\\", 0) == 0 || rest.rfind(L"//?/", 0) == 0) {
    rest = rest.substr(4);
  }
  if (rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') &&
      (rest[1] == L'N' || rest[1] == L'n') &&
      (rest[2] == L'C' || rest[2] == L'c') && isSeparator(rest[3]) &&
      path.size() > rest.size()) {
    prefix = L"\\\\?\\UNC";  // "\\?\UNC\server\share"
    rest = rest.substr(3);
  } else if (rest.size() >= 2 && rest[1] == L':') {
    prefix = L"\\\\?\\" + rest.substr(0, 2);
    rest = rest.substr(2);
  } else if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
    prefix = L"\\\\?\\UNC";
    rest = rest.substr(1);
  } else if (!rest.empty() && isSeparator(rest[0])) {
    // Rooted: on the current folder's drive, or its share.
    const std::wstring here = longForm(currentFolderWide());
    const std::size_t root = here.rfind(L"\\\\?\\UNC\\", 0) == 0
                                 ? here.find(L'\\', here.find(L'\\', 8) + 1)
                                 : 6;
    prefix = here.substr(0, std::min(root, here.size()));
  }
  std::vector<std::wstring> parts;
  std::wstring part;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || isSeparator(rest[i])) {
      if (part == L"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != L".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += rest[i];
    }
  }
  std::wstring result = prefix;
  for (const std::wstring& name : parts) result += L"\\" + name;
  if (parts.empty()) result += L"\\";
  return result;
}

std::wstring currentFolderWide() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, folder.data());
  folder.resize(got);
  return folder;
}

bool isAbsolute(const std::string& name) { return pathRootLength(name) > 0; }

// The table's entry of the open descriptor `fd` (3 and up), or null with
// errno set to EBADF. The caller holds g_table_lock.
Entry* openEntry(int fd) {
  if (fd < 3 || static_cast<std::size_t>(fd) >= g_table.size() ||
      !g_table[static_cast<std::size_t>(fd)].used) {
    errno = EBADF;
    return nullptr;
  }
  return &g_table[static_cast<std::size_t>(fd)];
}

// The full path the descriptor `fd` was opened by, or "" with errno set.
std::wstring pathOf(int fd) {
  const std::lock_guard<std::mutex> hold(g_table_lock);
  const Entry* entry = openEntry(fd);
  if (entry == nullptr) return L"";
  if (entry->path.empty()) errno = EBADF;
  return entry->path;
}

// The device that `name`'s last part names in any folder, as Windows has
// it ("\\.\NUL" for "nul.txt"), or "": NUL, CON, PRN, AUX, COM1 to COM9
// and LPT1 to LPT9, in any case, with any extension.
std::wstring deviceOf(const std::string& name) {
  std::size_t start = name.find_last_of("/\\:");
  start = start == std::string::npos ? 0 : start + 1;
  std::string base = name.substr(start, name.find('.', start) - start);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = upperAscii(c);
  const bool numbered =
      base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0);
  if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX" ||
      numbered) {
    return L"\\\\.\\" + wide(base);
  }
  return L"";
}

// The full path of `name` relative to the folder `dir` (AT_FDCWD: the
// current one); "" or "." is the folder itself; a device's name is the
// device, in any folder, as Windows has it. Empty with errno set when
// `dir` is no open descriptor.
std::wstring resolve(int dir, const char* name) {
  const std::string text = name;
  if (std::wstring device = deviceOf(text); !device.empty()) return device;
  if (isAbsolute(text)) return longForm(wide(text));
  std::wstring base;
  if (dir == AT_FDCWD) {
    base = currentFolderWide();
  } else {
    base = pathOf(dir);
    if (base.empty()) return L"";
  }
  if (text.empty() || text == ".") return longForm(base);
  return longForm(base + L"\\" + wide(text));
}

HANDLE handleOf(int fd) {
  if (fd >= 0 && fd <= 2) {
    return GetStdHandle(fd == 0   ? STD_INPUT_HANDLE
                        : fd == 1 ? STD_OUTPUT_HANDLE
                                  : STD_ERROR_HANDLE);
  }
  const std::lock_guard<std::mutex> hold(g_table_lock);
  const Entry* entry = openEntry(fd);
  return entry == nullptr ? INVALID_HANDLE_VALUE : entry->handle;
}

int remember(HANDLE handle, std::wstring path) {
  const std::lock_guard<std::mutex> hold(g_table_lock);
  for (std::size_t i = 3; i < g_table.size(); ++i) {
    if (!g_table[i].used) {
      g_table[i] = {handle, std::move(path), true};
      return static_cast<int>(i);
    }
  }
  g_table.push_back({handle, std::move(path), true});
  return static_cast<int>(g_table.size() - 1);
}

Timestamp timestampOf(const FILETIME& time) {
  // 100-nanosecond steps since 1601 to seconds since 1970.
  const std::uint64_t steps =
      (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  const std::int64_t since_1970 =
      static_cast<std::int64_t>(steps) - 116444736000000000LL;
  return {since_1970 / 10000000, (since_1970 % 10000000) * 100};
}

FILETIME fileTimeOf(Timestamp time) {
  const std::uint64_t steps = static_cast<std::uint64_t>(
      time.seconds * 10000000 + time.nanoseconds / 100 + 116444736000000000LL);
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(steps & 0xffffffffu);
  result.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return result;
}

// True when the reparse point open as `handle` names another file, as a
// symbolic link and a junction do; a cloud placeholder (OneDrive's) or a
// deduplicated file is the file itself.
bool isNameSurrogate(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag,
                                    sizeof tag)) {
    return true;  // unknown: not followed blindly
  }
  return IsReparseTagNameSurrogate(tag.ReparseTag) != 0;
}

int infoOf(HANDLE handle, FileInfo* info) {
  *info = FileInfo{};
  info->user = kWindowsUser;
  info->group = kWindowsUser;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    info->mode = (type == FILE_TYPE_CHAR ? S_IFCHR : S_IFIFO) | 0666;
    info->links = 1;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION got;
  if (!GetFileInformationByHandle(handle, &got)) return failed();
  info->device = got.dwVolumeSerialNumber;
  info->inode = (std::uint64_t{got.nFileIndexHigh} << 32) | got.nFileIndexLow;
  info->links = got.nNumberOfLinks;
  info->size = static_cast<std::int64_t>(
      (std::uint64_t{got.nFileSizeHigh} << 32) | got.nFileSizeLow);
  info->accessed = timestampOf(got.ftLastAccessTime);
  info->modified = timestampOf(got.ftLastWriteTime);
  const DWORD attributes = got.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      isNameSurrogate(handle)) {
    info->mode = S_IFLNK | 0777;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->mode = S_IFDIR | 0755;
  } else {
    info->mode =
        S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0644);
  }
  return 0;
}

// True when the last name of `path` starts with a dot.
bool isDotName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  return start < path.size() && path[start] == L'.';
}

int moveReplacing(const std::wstring& source, const std::wstring& target);

}  // namespace

namespace {

// True when `name` is one name, neither "." nor "..", which Windows's own
// calls can open relative to a folder's handle.
bool isPlainName(const char* name) {
  const std::string text = name;
  return !text.empty() && text != "." && text != ".." &&
         text.find_first_of("/\\:") == std::string::npos &&
         deviceOf(text).empty();
}

// Opens `name` in the folder open as `folder` itself, not by the folder's
// path, so that a folder renamed or replaced by a link meanwhile changes
// nothing: NtCreateFile with the folder as its RootDirectory. Returns the
// handle, or INVALID_HANDLE_VALUE with the Win32 error set.
HANDLE openRelative(HANDLE folder, const std::wstring& name, DWORD access,
                    DWORD disposition, DWORD attributes, bool follow) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<PWSTR>(name.c_str());
  object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE,
                             folder, nullptr);
  ULONG nt_disposition = FILE_OPEN;
  switch (disposition) {
    case CREATE_NEW:
      nt_disposition = FILE_CREATE;
      break;
    case CREATE_ALWAYS:
      nt_disposition = FILE_OVERWRITE_IF;
      break;
    case OPEN_ALWAYS:
      nt_disposition = FILE_OPEN_IF;
      break;
    case TRUNCATE_EXISTING:
      nt_disposition = FILE_OVERWRITE;
      break;
    default:
      break;
  }
  ULONG options = FILE_SYNCHRONOUS_IO_NONALERT | 0x00004000;  // for backup
  if (!follow) options |= FILE_OPEN_REPARSE_POINT;
  IO_STATUS_BLOCK status_block{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                   &object, &status_block, nullptr, attributes,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   nt_disposition, options, nullptr, 0);
  if (status < 0) {
    SetLastError(RtlNtStatusToDosError(status));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

int SystemCalls::openAt(int dir, const char* name, int flags, mode_t) {
  if (faulted("open")) return -1;
  const std::wstring path = resolve(dir, name);
  if (path.empty()) return -1;
  const int access_mode = flags & (O_RDONLY | O_WRONLY | O_RDWR);
  DWORD access = 0;
  if ((flags & O_PATH) != 0) {
    access = FILE_READ_ATTRIBUTES;
  } else if (access_mode == O_WRONLY) {
    access = GENERIC_WRITE;
  } else if (access_mode == O_RDWR) {
    access = GENERIC_READ | GENERIC_WRITE;
  } else {
    access = GENERIC_READ;
  }
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) != 0) {
    disposition = (flags & O_EXCL) != 0    ? CREATE_NEW
                  : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                           : OPEN_ALWAYS;
  } else if ((flags & O_TRUNC) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
  if ((flags & O_NOFOLLOW) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  // A file made under a dot name (the lock file, a temporary file) is
  // hidden, as such names are on POSIX.
  if ((flags & O_CREAT) != 0 && isDotName(path)) {
    attributes =
        (attributes & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | FILE_ATTRIBUTE_HIDDEN;
  }
  // Relative to the folder's handle where the name is one name; a path
  // that starts anew (absolute, or from the current folder) by its path.
  const HANDLE folder = dir >= 3 && !isAbsolute(name) && isPlainName(name)
                            ? handleOf(dir)
                            : INVALID_HANDLE_VALUE;
  const HANDLE handle =
      folder != INVALID_HANDLE_VALUE
          ? openRelative(folder, wide(name),
                         (flags & O_PATH) != 0 ? DWORD{0} : access, disposition,
                         attributes & ~DWORD{FILE_FLAG_BACKUP_SEMANTICS |
                                             FILE_FLAG_OPEN_REPARSE_POINT},
                         (flags & O_NOFOLLOW) == 0)
          : CreateFileW(path.c_str(), access,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed();
  FileInfo info;
  if (infoOf(handle, &info) == 0) {
    if ((flags & O_DIRECTORY) != 0 && !S_ISDIR(info.mode)) {
      CloseHandle(handle);
      errno = ENOTDIR;
      return -1;
    }
    if (S_ISDIR(info.mode) && access_mode != O_RDONLY) {
      CloseHandle(handle);
      errno = EISDIR;
      return -1;
    }
  }
  return remember(handle, path);
}

int SystemCalls::close(int fd) {
  // A close that fails has released the handle all the same.
  const bool fault = faulted("close");
  const int fault_error = errno;
  if (fd >= 0 && fd <= 2) return fault ? -1 : 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    const std::lock_guard<std::mutex> hold(g_table_lock);
    Entry* entry = openEntry(fd);
    if (entry == nullptr) return -1;
    handle = entry->handle;
    *entry = Entry{};
  }
  const int result = CloseHandle(handle) ? 0 : failed();
  if (fault) errno = fault_error;
  return fault ? -1 : result;
}

int SystemCalls::fstatAt(int dir, const char* name, FileInfo* info, int flags) {
  if (faulted("look")) return -1;
  // An open made only to look, as the look's own.
  const Admission admitted("look");
  const int fd =
      openAt(dir, name,
             O_PATH | ((flags & AT_SYMLINK_NOFOLLOW) != 0 ? O_NOFOLLOW : 0), 0);
  if (fd < 0) return -1;
  const int result = fstat(fd, info);
  const int error = errno;
  close(fd);
  errno = error;
  return result;
}

int SystemCalls::fstat(int fd, FileInfo* info) {
  if (faulted("look")) return -1;
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (infoOf(handle, info) != 0) return -1;
  // A device has no file index: it is known by the path it was opened by,
  // so that the null device is told from the console.
  if ((info->mode & S_IFMT) == S_IFCHR && fd > 2) {
    info->inode = std::hash<std::wstring>{}(pathOf(fd));
  }
  return 0;
}

int SystemCalls::readLinkAt(int dir, const char* name, std::string& text) {
  if (faulted("follow")) return -1;
  // A symbolic link or a junction is followed as Windows follows it: the
  // path of what it names, opened through it, every link on the way
  // resolved. One that names nothing is as a missing file.
  const std::wstring path = resolve(dir, name);
  if (path.empty()) return -1;
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed();
  std::wstring target(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetFinalPathNameByHandleW(
        handle, target.data(), static_cast<DWORD>(target.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) {
      const int result = failed();
      CloseHandle(handle);
      return result;
    }
    if (size < target.size()) {
      target.resize(size);
      break;
    }
    target.resize(size + 1);
  }
  CloseHandle(handle);
  text = narrow(target);
  return 0;
}

bool SystemCalls::onProc(int) { return false; }

int SystemCalls::mountOwner(int, std::uint32_t& owner) {
  if (faulted("mount")) return -1;
  owner = kNoMountOwner;  // a Windows run never acts as root
  return 0;
}

ssize_t SystemCalls::read(int fd, void* bytes, std::size_t size) {
  if (faulted("read")) return -1;
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
  if (!ReadFile(handleOf(fd), bytes, wanted, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return failed();
  }
  return static_cast<ssize_t>(got);
}

ssize_t SystemCalls::pread(int fd, void* bytes, std::size_t size,
                           off_t offset) {
  if (faulted("read")) return -1;
  OVERLAPPED at{};
  at.Offset =
      static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
  if (!ReadFile(handleOf(fd), bytes, wanted, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return failed();
  }
  return static_cast<ssize_t>(got);
}

ssize_t SystemCalls::write(int fd, const void* bytes, std::size_t size) {
  if (faulted("write")) return -1;
  DWORD written = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
  if (!WriteFile(handleOf(fd), bytes, wanted, &written, nullptr)) {
    return failed();
  }
  return static_cast<ssize_t>(written);
}

int SystemCalls::fsync(int fd) {
  if (faulted("flush")) return -1;
  // Windows has no flush of a folder's entries: a folder fails as on file
  // systems that flush folders themselves.
  FileInfo info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.mode)) {
    errno = EINVAL;
    return -1;
  }
  return FlushFileBuffers(handleOf(fd)) ? 0 : failed();
}

void SystemCalls::startWriteOut(int) {}

int SystemCalls::waitWritable(int, int) { return 1; }

long SystemCalls::nameMax(int) { return 255; }

std::string SystemCalls::realPath(const std::string& path) {
  if (faulted("resolve")) return "";
  const std::wstring full = resolve(AT_FDCWD, path.c_str());
  if (full.empty()) return "";
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    failed();
    return "";
  }
  std::string text;
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // A share: "\\server\share\...".
    text = narrow(L"\\" + full.substr(7));
  } else {
    text = narrow(full.rfind(L"\\\\?\\", 0) == 0 ? full.substr(4) : full);
  }
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.size() > 3 && text.back() == '/') text.pop_back();
  return text;
}

int SystemCalls::stat(const char* path, FileInfo* info) {
  if (faulted("look")) return -1;
  return fstatAt(AT_FDCWD, path, info, 0);
}

std::string SystemCalls::currentFolder() {
  if (faulted("folder")) return "";
  const std::wstring folder = currentFolderWide();
  if (folder.empty()) {
    failed();
    return "";
  }
  return narrow(folder);
}

int SystemCalls::lockFile(int fd, short type) {
  if (faulted("lock")) return -1;
  OVERLAPPED at{};
  const HANDLE handle = handleOf(fd);
  if (type == F_UNLCK) {
    return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &at) ? 0 : failed();
  }
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                    0, MAXDWORD, MAXDWORD, &at)
             ? 0
             : failed();
}

int SystemCalls::linkAt(int dir, const char* from, const char* to) {
  if (faulted("link")) return -1;
  const std::wstring source = resolve(dir, from);
  const std::wstring link = resolve(dir, to);
  if (source.empty() || link.empty()) return -1;
  return CreateHardLinkW(link.c_str(), source.c_str(), nullptr) ? 0 : failed();
}

int SystemCalls::renameAt(int dir, const char* from, const char* to) {
  if (faulted("rename")) return -1;
  const std::wstring source = resolve(dir, from);
  const std::wstring target = resolve(dir, to);
  if (source.empty() || target.empty()) return -1;
  // A file that takes a name that is no dot name is no longer hidden.
  const DWORD moved = GetFileAttributesW(source.c_str());
  if (moved != INVALID_FILE_ATTRIBUTES &&
      (moved & FILE_ATTRIBUTE_HIDDEN) != 0 && !isDotName(target)) {
    SetFileAttributesW(source.c_str(), moved & ~DWORD{FILE_ATTRIBUTE_HIDDEN});
  }
  // Windows refuses to replace a read-only file, where POSIX lets the
  // folder's rights decide: the target's read-only attribute is taken off
  // for the rename and given to the file that takes its place (or back to
  // it, when the rename fails).
  const DWORD replaced = GetFileAttributesW(target.c_str());
  const bool read_only = replaced != INVALID_FILE_ATTRIBUTES &&
                         (replaced & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only) {
    SetFileAttributesW(target.c_str(),
                       replaced & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  const int result = moveReplacing(source, target);
  if (read_only) {
    const int error = errno;
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesW(target.c_str(), now | FILE_ATTRIBUTE_READONLY);
    }
    errno = error;
  }
  return result;
}

namespace {

// True when another program holds `target` open without letting it be
// removed: opening it to remove it is then a sharing violation, where a
// file the run may not replace is refused outright.
bool isHeldOpen(const std::wstring& target) {
  const HANDLE handle = CreateFileW(
      target.c_str(), DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

int moveReplacing(const std::wstring& source, const std::wstring& target) {
  bool told = false;
  // A board that shows the bulletin to a caller holds it open, often
  // without letting it be replaced: wait for it, a while.
  const auto start = std::chrono::steady_clock::now();
  auto pause = std::chrono::milliseconds(50);
  for (;;) {
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = GetLastError();
    // Windows says "access denied" both for a file another program holds
    // open and for one the run may not replace: only the first is waited
    // for, and once it is, so is the moment while the holder lets go.
    const bool in_use =
        error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        (error == ERROR_ACCESS_DENIED && (told || isHeldOpen(target)));
    if (!in_use || std::chrono::steady_clock::now() - start >= kInUseWait) {
      errno = in_use ? EBUSY : errnoOf(error);
      return -1;
    }
    // Said once, when the wait begins; a Ctrl-C meanwhile ends it within
    // a quarter of a second, the old files kept.
    if (!told) noticeInUse();
    told = true;
    if (SignalBlock::isPending()) {
      errno = EINTR;
      return -1;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace

int SystemCalls::exchangeAt(int, const char*, const char*) {
  if (faulted("exchange")) return -1;
  errno = EINVAL;
  return -1;
}

int SystemCalls::unlinkAt(int dir, const char* name) {
  if (faulted("remove")) return -1;
  const std::wstring path = resolve(dir, name);
  if (path.empty()) return -1;
  if (DeleteFileW(path.c_str())) return 0;
  const DWORD error = GetLastError();
  // A read-only file (a leftover of an older run) is removed as on POSIX,
  // where the folder's rights decide.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      SetFileAttributesW(path.c_str(),
                         attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    if (DeleteFileW(path.c_str())) return 0;
    const DWORD again = GetLastError();
    SetFileAttributesW(path.c_str(), attributes);
    errno = errnoOf(again);
    return -1;
  }
  errno = errnoOf(error);
  return -1;
}

int SystemCalls::fchown(int, uid_t, gid_t) {
  if (faulted("owner")) return -1;
  return 0;  // every file is the run's user's
}

int SystemCalls::fchmod(int, mode_t) {
  if (faulted("permissions")) return -1;
  return 0;  // no permission bits to set
}

int SystemCalls::setTimes(int fd, Timestamp accessed, Timestamp modified) {
  if (faulted("times")) return -1;
  const FILETIME access_time = fileTimeOf(accessed);
  const FILETIME write_time = fileTimeOf(modified);
  return SetFileTime(handleOf(fd), nullptr, &access_time, &write_time)
             ? 0
             : failed();
}

int SystemCalls::fchdir(int fd) {
  if (faulted("folder")) return -1;
  std::wstring path = pathOf(fd);
  if (path.empty()) return -1;
  // The current folder in its ordinary form, as other programs expect it.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0 && path.size() < MAX_PATH) {
    path = L"\\" + path.substr(7);  // a share: "\\server\share\..."
  } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() < MAX_PATH) {
    path = path.substr(4);
  }
  return SetCurrentDirectoryW(path.c_str()) ? 0 : failed();
}

int SystemCalls::accessAt(int, const char*, int) {
  if (faulted("access")) return -1;
  return 0;  // creating a file tells
}

int SystemCalls::forEachEntry(int dir,
                              const std::function<bool(const char*)>& each) {
  if (faulted("list")) return -1;
  const std::wstring folder = resolve(dir, ".");
  if (folder.empty()) return -1;
  WIN32_FIND_DATAW found;
  const std::wstring pattern =
      folder + (folder.back() == L'\\' ? L"*" : L"\\*");
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    return failed();
  }
  bool more = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") more = each(narrow(name).c_str());
  } while (more && FindNextFileW(search, &found));
  const DWORD error = more ? GetLastError() : ERROR_NO_MORE_FILES;
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    errno = errnoOf(error);
    return -1;
  }
  return 0;
}

// Windows decides who may write a file by its security descriptor, which
// no rule of this program reads: a run there acts only as the user who
// starts it, never as root.
int SystemCalls::readAcl(int, bool, std::vector<AclEntry>& entries) {
  entries.clear();
  return 0;
}

int SystemCalls::removeAcl(int) { return 0; }

// NTFS and FAT find names in any case.
int SystemCalls::foldsCase(int) { return 1; }

int SystemCalls::userByName(const std::string&, UserEntry&, bool& found) {
  if (faulted("account")) return errno;
  found = false;  // no other account to act as
  return 0;
}

int SystemCalls::userById(std::uint32_t uid, UserEntry& entry, bool& found) {
  if (faulted("account")) return errno;
  found = false;
  if (uid != kWindowsUser) return 0;
  wchar_t name[257];
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return 0;
  entry.name = narrow(name);
  entry.user = kWindowsUser;
  entry.group = kWindowsUser;
  found = true;
  return 0;
}

int SystemCalls::groupById(gid_t, std::string&, bool& found) {
  if (faulted("account")) return errno;
  found = false;
  return 0;
}

int SystemCalls::randomBytes(unsigned char* bytes, std::size_t size) {
  if (faulted("random")) return -1;
  try {
    std::random_device source;
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<unsigned char>(source() & 0xffu);
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

namespace {

// The length of the server and share names at `from` in `path`, with the
// separator after them when there is one.
std::size_t shareLength(const std::string& path, std::size_t from) {
  std::size_t end = from;
  for (int names = 0; names < 2; ++names) {
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    if (end == from || end >= path.size()) return end - from;
    ++end;  // the separator after the name
  }
  return end - from;
}

bool startsWithIgnoringCase(const std::string& text, std::size_t at,
                            const char* word) {
  for (std::size_t i = 0; word[i] != '\0'; ++i) {
    if (at + i >= text.size() ||
        std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t pathRootLength(const std::string& path) {
  const auto separator = [&](std::size_t i) {
    return i < path.size() && isPathSeparator(path[i]);
  };
  std::size_t skip = 0;
  if (path.size() >= 4 && separator(0) && separator(1) &&
      (path[2] == '?' || path[2] == '.') && separator(3)) {
    skip = 4;  // the long form, "\\?\C:\" or "\\?\UNC\server\share\"
    if (startsWithIgnoringCase(path, 4, "UNC") && separator(7)) {
      return 8 + shareLength(path, 8);
    }
  } else if (separator(0) && separator(1)) {
    return 2 + shareLength(path, 2);  // "\\server\share\"
  }
  if (path.size() >= skip + 3 &&
      std::isalpha(static_cast<unsigned char>(path[skip])) != 0 &&
      path[skip + 1] == ':' && separator(skip + 2)) {
    return skip + 3;
  }
  // "\BBS\DOORS": the root of the current folder's drive.
  if (skip == 0 && separator(0)) return 1;
  return 0;
}

char preferredSeparator() { return '\\'; }

std::string nativePath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string nativeDriveFolder(char letter) {
  return std::string(1, static_cast<char>(
                            std::toupper(static_cast<unsigned char>(letter)))) +
         ":\\";
}

std::size_t maxPathLength() { return 32767; }

const char* nullDevicePath() { return "NUL"; }

const char* signalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "Ctrl-C";
    case SIGBREAK:
      return "Ctrl-Break";
    default:
      return "the console closing or Windows shutting down";
  }
}

}  // namespace quorl
