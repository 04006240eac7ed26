/*
 * Linux implementation of the SystemCalls layer that the rest of the os code goes through. Most
 * wrappers first ask faulted with a category name and fail at once when it says so, then call the
 * kernel and copy results into FileInfo, AclEntry or UserEntry. On top of plain wrappers the file
 * finds the owner a mount makes its files appear to have, decodes POSIX ACLs from extended
 * attributes, judges case folding by file system type and folder flag, and looks up accounts with
 * buffers that grow on ERANGE. Path and signal helpers fixed for POSIX close the file.
 */
#include "os/posix/system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "os/temp_files.h"

namespace quorl {

// FileInfo's kind constants are compared directly with st_mode bits copied by filled, so they must
// equal the platform's values or the build stops.
static_assert(FileInfo::kKindBits == S_IFMT && FileInfo::kRegular == S_IFREG &&
              FileInfo::kFolder == S_IFDIR && FileInfo::kLink == S_IFLNK &&
              FileInfo::kFifo == S_IFIFO && FileInfo::kCharDevice == S_IFCHR &&
              FileInfo::kBlockDevice == S_IFBLK &&
              FileInfo::kSocket == S_IFSOCK && FileInfo::kSticky == S_ISVTX);

int SystemCalls::openAt(int dir, const char* name, int flags, mode_t mode) {
  // When faulted reports a fault for this category the wrapper returns -1 without calling the
  // kernel; the same guard opens most wrappers below.
  if (faulted("open")) return -1;
  return ::openat(dir, name, flags, mode);
}

int SystemCalls::close(int fd) {
  // A close that fails has released the descriptor all the same.
  if (faulted("close")) {
    // The errno that faulted left is saved across the real close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return ::close(fd);
}

namespace {

Timestamp timestampOf(const timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec),
          static_cast<std::int64_t>(time.tv_nsec)};
}

// Fills `info` from `got` when `result` is 0; returns `result`.
int filled(int result, const struct stat& got, FileInfo* info) {
  // On failure info is left untouched and the error result passes through.
  if (result != 0) return result;
  info->device = static_cast<std::uint64_t>(got.st_dev);
  info->inode = static_cast<std::uint64_t>(got.st_ino);
  info->mode = static_cast<std::uint32_t>(got.st_mode);
  info->user = static_cast<std::uint32_t>(got.st_uid);
  info->group = static_cast<std::uint32_t>(got.st_gid);
  info->links = static_cast<std::uint64_t>(got.st_nlink);
  info->size = static_cast<std::int64_t>(got.st_size);
  info->accessed = timestampOf(got.st_atim);
  info->modified = timestampOf(got.st_mtim);
  return 0;
}

}  // namespace

int SystemCalls::fstatAt(int dir, const char* name, FileInfo* info, int flags) {
  if (faulted("look")) return -1;
  struct stat got {};
  return filled(::fstatat(dir, name, &got, flags), got, info);
}

int SystemCalls::fstat(int fd, FileInfo* info) {
  if (faulted("look")) return -1;
  struct stat got {};
  return filled(::fstat(fd, &got), got, info);
}

int SystemCalls::readLinkAt(int dir, const char* name, std::string& text) {
  if (faulted("follow")) return -1;
  // Room starts at 256 bytes and grows fourfold while a read fills it, up to 16 MiB, past which
  // the link counts as too long.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length =
        ::readlinkat(dir, name, buffer.data(), buffer.size());
    if (length < 0) return -1;
    // A text that fills the buffer may have been cut: read it again with
    // more room, whatever size the link claims (/proc's claim 64).
    if (static_cast<std::size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(length));
      return 0;
    }
    if (buffer.size() >= (std::size_t{1} << 24)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    buffer.resize(buffer.size() * 4);
  }
}

// True only when fstatfs succeeds and the file system type is procfs.
bool SystemCalls::onProc(int dir) {
  struct statfs info {};
  return ::fstatfs(dir, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

namespace {

// The number of the mount that `fd` lies on: from statx where the kernel
// tells it (5.8 and later), else from /proc/self/fdinfo. -1 when neither
// tells.
long long mountIdOf(int fd) {
#ifdef STATX_MNT_ID
  struct statx got {};
  // An empty path with AT_EMPTY_PATH makes statx describe fd itself; a missing mask bit or a zero
  // id falls back to fdinfo.
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID,
              &got) == 0 &&
      (got.stx_mask & STATX_MNT_ID) != 0 && got.stx_mnt_id != 0) {
    return static_cast<long long>(got.stx_mnt_id);
  }
#endif
  const std::string path = "/proc/self/fdinfo/" + std::to_string(fd);
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return -1;
  char line[256];
  long long id = -1;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    // The digits after the "mnt_id:" label are parsed; the last such line read wins, and -1 stays
    // when there is none.
    if (std::strncmp(line, "mnt_id:", 7) == 0) id = std::atoll(line + 7);
  }
  std::fclose(file);
  return id;
}

// The value of `key` ("uid=") in the comma-separated `options`, or -1.
long long optionValue(const std::string& options, const char* key) {
  // For "rw,uid=1000,gid=100" and key "uid=" the result is 1000; the key must start a field, and
  // the value must be 1 to 10 decimal digits or the answer is -1.
  const std::size_t length = std::strlen(key);
  std::size_t start = 0;
  // Using <= lets a trailing empty field be checked; start moves past each comma found.
  while (start <= options.size()) {
    std::size_t end = options.find(',', start);
    if (end == std::string::npos) end = options.size();
    if (options.compare(start, length, key) == 0) {
      const std::string digits = options.substr(start + length, end - start - length);
      if (digits.empty() || digits.size() > 10 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
      }
      return std::stoll(digits);
    }
    start = end + 1;
  }
  return -1;
}

// The owner that the mount of one line of /proc/self/mountinfo makes its
// files seem to have, as SystemCalls::mountOwner tells it; -1 when the
// line cannot tell.
long long ownerOfMountLine(const std::string& line) {
  // Splits on single spaces; fields[5] holds the per-mount options, and after the lone "-" come
  // the type, the source and the file system's options.
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  const auto dash = std::find(fields.begin(), fields.end(), "-");
  // At least six fields and three after the separator are needed, otherwise the line cannot tell.
  if (fields.size() < 6 || dash == fields.end() ||
      std::distance(dash, fields.end()) < 4) {
    return -1;
  }
  const std::string& type = *(dash + 1);
  const std::string& options = *(dash + 3);  // the file system's own
  const std::string& mount_options = fields[5];
  // For a FUSE mount the owner is the user_id= option of the mount's user; a mount with user_id=0
  // gives kNoMountOwner, and a missing option gives -1.
  if (type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0) {
    const long long user = optionValue(options, "user_id=");
    if (user < 0) return -1;
    return user == 0 ? SystemCalls::kNoMountOwner : user;
  }
  // File systems in this list take owners from a uid= option, the file system's options first and
  // then the mount's; an absent or zero uid gives kNoMountOwner, as does any type not listed.
  static const char* const kChosenOwners[] = {
      "vfat", "msdos", "exfat", "ntfs", "ntfs3", "cifs", "smb3", "hfs",
      "hfsplus", "udf", "iso9660"};
  for (const char* chosen : kChosenOwners) {
    if (type != chosen) continue;
    long long user = optionValue(options, "uid=");
    if (user < 0) user = optionValue(mount_options, "uid=");
    return user <= 0 ? SystemCalls::kNoMountOwner : user;
  }
  return SystemCalls::kNoMountOwner;
}

}  // namespace

int SystemCalls::mountOwner(int fd, std::uint32_t& owner) {
  if (faulted("mount")) return -1;
  const long long id = mountIdOf(fd);
  std::FILE* file = std::fopen("/proc/self/mountinfo", "re");
  // Both the mount number and mountinfo are needed; lacking either, the call fails with ENOENT.
  if (id < 0 || file == nullptr) {
    if (file != nullptr) std::fclose(file);
    errno = ENOENT;
    return -1;
  }
  std::string line;
  long long found = -1;
  bool seen = false;
  // Reads a character at a time so a line of any length is kept whole; the loop ends at the first
  // matching line or at end of file.
  for (int c = std::fgetc(file); !seen; c = std::fgetc(file)) {
    if (c != EOF && c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    // atoll reads the leading field, the mount number, and the empty check skips a blank final
    // line.
    if (std::atoll(line.c_str()) == id && !line.empty()) {
      found = ownerOfMountLine(line);
      seen = true;
    }
    line.clear();
    if (c == EOF) break;
  }
  std::fclose(file);
  // Rejects -1 from an unreadable line and values too large for a 32-bit owner.
  if (found < 0 || found > 0xffffffffLL) {
    errno = ENOENT;
    return -1;
  }
  owner = static_cast<std::uint32_t>(found);
  return 0;
}

ssize_t SystemCalls::read(int fd, void* bytes, std::size_t size) {
  if (faulted("read")) return -1;
  return ::read(fd, bytes, size);
}

ssize_t SystemCalls::pread(int fd, void* bytes, std::size_t size,
                           off_t offset) {
  if (faulted("read")) return -1;
  return ::pread(fd, bytes, size, offset);
}

ssize_t SystemCalls::write(int fd, const void* bytes, std::size_t size) {
  if (faulted("write")) return -1;
  return ::write(fd, bytes, size);
}

int SystemCalls::fsync(int fd) {
  if (faulted("flush")) return -1;
  return ::fsync(fd);
}

// A range of 0,0 covers the whole file; writeback starts without waiting, its result is ignored,
// and builds without the call do nothing.
void SystemCalls::startWriteOut(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

int SystemCalls::waitWritable(int fd, int milliseconds) {
  if (faulted("wait")) return -1;
  pollfd ready{fd, POLLOUT, 0};
  const int polled = ::poll(&ready, 1, milliseconds);
  // Returns 1 when writable, 0 on timeout and -1 on error.
  return polled > 0 ? 1 : polled;
}

long SystemCalls::nameMax(int dir) { return ::fpathconf(dir, _PC_NAME_MAX); }

std::string SystemCalls::realPath(const std::string& path) {
  if (faulted("resolve")) return "";
  // realpath allocates the result, which free releases; any failure yields the empty string.
  const std::unique_ptr<char, void (*)(void*)> real(
      ::realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

int SystemCalls::stat(const char* path, FileInfo* info) {
  if (faulted("look")) return -1;
  struct stat got {};
  return filled(::stat(path, &got), got, info);
}

std::string SystemCalls::currentFolder() {
  if (faulted("folder")) return "";
  std::vector<char> buffer(4096);
  // The buffer doubles from 4096 bytes while getcwd reports ERANGE; any other error yields the
  // empty string.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

int SystemCalls::lockFile(int fd, short type) {
  if (faulted("lock")) return -1;
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  // Zero start and length lock the whole file; F_OFD_SETLK does not wait and fails at once on a
  // conflicting lock, which belongs to the open file description rather than the process.
  return ::fcntl(fd, F_OFD_SETLK, &lock);
}

int SystemCalls::linkAt(int dir, const char* from, const char* to) {
  if (faulted("link")) return -1;
  // Both names are resolved in the same folder, and flag 0 means a symbolic link named from is
  // linked itself, not its target.
  return ::linkat(dir, from, dir, to, 0);
}

int SystemCalls::renameAt(int dir, const char* from, const char* to) {
  if (faulted("rename")) return -1;
  return ::renameat(dir, from, dir, to);
}

int SystemCalls::exchangeAt(int dir, const char* a, const char* b) {
  if (faulted("exchange")) return -1;
#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
  // Called directly: a C library older than the call lacks the wrapper.
  const long result = ::syscall(SYS_renameat2, dir, a, dir, b,
                                static_cast<unsigned>(RENAME_EXCHANGE));
  // ENOSYS becomes EINVAL so a kernel without renameat2 reports the same error as a build without
  // it.
  if (result != 0 && errno == ENOSYS) errno = EINVAL;
  return static_cast<int>(result);
#else
  (void)dir;
  (void)a;
  (void)b;
  errno = EINVAL;
  return -1;
#endif
}

int SystemCalls::unlinkAt(int dir, const char* name) {
  if (faulted("remove")) return -1;
  return ::unlinkat(dir, name, 0);
}

int SystemCalls::fchown(int fd, uid_t user, gid_t group) {
  if (faulted("owner")) return -1;
  return ::fchown(fd, user, group);
}

int SystemCalls::fchmod(int fd, mode_t mode) {
  if (faulted("permissions")) return -1;
  return ::fchmod(fd, mode);
}

int SystemCalls::setTimes(int fd, Timestamp accessed, Timestamp modified) {
  if (faulted("times")) return -1;
  const timespec times[2] = {{static_cast<time_t>(accessed.seconds),
                              static_cast<long>(accessed.nanoseconds)},
                             {static_cast<time_t>(modified.seconds),
                              static_cast<long>(modified.nanoseconds)}};
  return ::futimens(fd, times);
}

int SystemCalls::fchdir(int fd) {
  if (faulted("folder")) return -1;
  return ::fchdir(fd);
}

int SystemCalls::accessAt(int dir, const char* name, int mode) {
  if (faulted("access")) return -1;
  // AT_EACCESS checks against the effective ids instead of the real ones.
  return ::faccessat(dir, name, mode, AT_EACCESS);
}

int SystemCalls::forEachEntry(int dir,
                              const std::function<bool(const char*)>& each) {
  if (faulted("list")) return -1;
  // A descriptor of its own: the listing reads from, and closedir closes,
  // only that one.
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd),
                                                    ::closedir);
  if (!listing) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    // errno is cleared before each readdir so the end of the listing, with errno still 0, can be
    // told from a read error; a callback returning false ends the walk early with success.
    if (entry == nullptr) return errno == 0 ? 0 : -1;
    if (std::strcmp(entry->d_name, ".") != 0 &&
        std::strcmp(entry->d_name, "..") != 0 && !each(entry->d_name)) {
      return 0;
    }
  }
}

namespace {

// The kernel's encoding of a POSIX ACL in its extended attributes.
constexpr std::uint32_t kAclVersion = 2;
// The value is a 4-byte little-endian version followed by 8-byte entries: a 2-byte tag, 2 bytes of
// permissions and a 4-byte id.
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
// The kernel's tag of each kind of entry.
constexpr std::pair<std::uint32_t, AclEntry::Tag> kAclTags[] = {
    {0x01, AclEntry::Tag::kOwner},       {0x02, AclEntry::Tag::kUser},
    {0x04, AclEntry::Tag::kOwningGroup}, {0x08, AclEntry::Tag::kGroup},
    {0x10, AclEntry::Tag::kMask},        {0x20, AclEntry::Tag::kOthers}};

std::uint32_t littleEndian(const unsigned char* bytes, std::size_t size) {
  std::uint32_t value = 0;
  // Assembles from the last byte down, so bytes {2, 0, 0, 0} give 2.
  for (std::size_t i = size; i > 0; --i) value = value << 8 | bytes[i - 1];
  return value;
}

// Reads the extended attribute `name` of `fd` into `value`: through the
// descriptor, or, for one opened O_PATH, through its /proc link. Returns
// its length, or -1 with errno set.
ssize_t readAttribute(int fd, const char* name,
                      std::vector<unsigned char>& value) {
  for (;;) {
    ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
    if (got < 0 && errno == EBADF) {
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      got = ::getxattr(link.c_str(), name, value.data(), value.size());
    }
    // ERANGE means the value outgrew the buffer, which grows fourfold up to 1 MiB before the error
    // is returned.
    if (got < 0 && errno == ERANGE && value.size() < (std::size_t{1} << 20)) {
      value.resize(value.size() * 4);
      continue;
    }
    return got;
  }
}

}  // namespace

int SystemCalls::readAcl(int fd, bool folder_default,
                         std::vector<AclEntry>& entries) {
  if (faulted("acl")) return -1;
  entries.clear();
  std::vector<unsigned char> value(1024);
  const ssize_t got = readAttribute(
      fd,
      folder_default ? "system.posix_acl_default" : "system.posix_acl_access",
      value);
  if (got < 0) {
    // No ACL, or a file system that keeps none.
    return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : -1;
  }
  const auto size = static_cast<std::size_t>(got);
  // The size must be the header plus whole entries and the version must match; for example 28
  // bytes hold the header and three entries.
  if (size < kAclHeader || (size - kAclHeader) % kAclEntry != 0 ||
      littleEndian(value.data(), 4) != kAclVersion) {
    errno = EINVAL;
    return -1;
  }
  for (std::size_t at = kAclHeader; at < size; at += kAclEntry) {
    AclEntry entry;
    const std::uint32_t tag = littleEndian(value.data() + at, 2);
    const auto known =
        std::find_if(std::begin(kAclTags), std::end(kAclTags),
                     [tag](const auto& pair) { return pair.first == tag; });
    // An unknown tag fails the whole read with EINVAL, leaving entries holding those decoded so
    // far.
    if (known == std::end(kAclTags)) {
      errno = EINVAL;
      return -1;
    }
    entry.tag = known->second;
    // Only the read, write and execute bits are kept.
    entry.allows = littleEndian(value.data() + at + 2, 2) & 7;
    entry.id = littleEndian(value.data() + at + 4, 4);
    entries.push_back(entry);
  }
  return 0;
}

int SystemCalls::removeAcl(int fd) {
  if (faulted("acl")) return -1;
  // An ACL already absent, or a file system without ACLs, counts as success.
  if (::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA ||
      errno == ENOTSUP || errno == EOPNOTSUPP) {
    return 0;
  }
  return -1;
}

// Returns 1 when names in dir fold case, 0 when they do not, and -1 when fstatfs fails or the type
// is unknown.
int SystemCalls::foldsCase(int dir) {
  struct statfs info {};
  if (::fstatfs(dir, &info) != 0) return -1;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
    case F2FS_SUPER_MAGIC: {
      // Case-sensitive, but for a folder with the casefold flag.
      const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return -1;
      long flags = 0;
      // A folder whose flags cannot be read is taken as case-sensitive.
      const int result = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
      ::close(fd);
      if (result != 0) return 0;
      return (flags & FS_CASEFOLD_FL) != 0 ? 1 : 0;
    }
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case RAMFS_MAGIC:
    case 0x2fc12fc1:  // ZFS
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
      return 0;
    case MSDOS_SUPER_MAGIC:
    case 0x2011BAB0:  // exFAT
    case 0x7366746e:  // ntfs3
    case 0x5346544e:  // ntfs
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case SMB_SUPER_MAGIC:
    case 0x65735546:  // FUSE, which exFAT and NTFS often run on
      return 1;
    default:
      return -1;
  }
}

namespace {

// Calls `lookUp(buffer)` with room enough, as getpw*_r want it.
template <typename LookUp>
int withRoom(std::vector<char>& buffer, bool& found, LookUp lookUp) {
  // Starts at 16 KiB unless the buffer already holds 1 KiB, and grows fourfold on ERANGE up to 4
  // MiB.
  if (buffer.size() < 1024) buffer.resize(16384);
  for (;;) {
    passwd* result = nullptr;
    const int error = lookUp(buffer, &result);
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 22)) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    // found needs both no error and a result, since getpw*_r may return 0 with a null result for a
    // missing entry.
    found = error == 0 && result != nullptr;
    // "Not found" comes as 0, or as one of these from some sources.
    if (error == ENOENT || error == ESRCH || error == EBADF || error == EPERM)
      return 0;
    return error;
  }
}

}  // namespace

// Fills `entry` from `got` when it was found; returns `error`.
int userEntry(int error, const passwd& got, bool found, UserEntry& entry) {
  // pw_dir may be null, which gives an empty home.
  if (found) {
    entry.name = got.pw_name;
    entry.user = static_cast<std::uint32_t>(got.pw_uid);
    entry.group = static_cast<std::uint32_t>(got.pw_gid);
    entry.home = got.pw_dir != nullptr ? got.pw_dir : "";
  }
  return error;
}

int SystemCalls::userByName(const std::string& name, UserEntry& entry,
                            bool& found) {
  // A fault is reported as the errno value, in the same way as the error numbers the getpw*_r
  // calls return.
  if (faulted("account")) return errno;
  std::vector<char> buffer;
  passwd got{};
  const int error =
      withRoom(buffer, found, [&](std::vector<char>& room, passwd** out) {
        return ::getpwnam_r(name.c_str(), &got, room.data(), room.size(), out);
      });
  return userEntry(error, got, found, entry);
}

int SystemCalls::userById(std::uint32_t uid, UserEntry& entry, bool& found) {
  if (faulted("account")) return errno;
  std::vector<char> buffer;
  passwd got{};
  const int error =
      withRoom(buffer, found, [&](std::vector<char>& room, passwd** out) {
        return ::getpwuid_r(static_cast<uid_t>(uid), &got, room.data(),
                            room.size(), out);
      });
  return userEntry(error, got, found, entry);
}

int SystemCalls::groupById(gid_t gid, std::string& name, bool& found) {
  if (faulted("account")) return errno;
  // Same growth rule as withRoom, but for the group database.
  std::vector<char> buffer(16384);
  for (;;) {
    group entry{};
    group* result = nullptr;
    const int error =
        ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result);
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 22)) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    found = error == 0 && result != nullptr;
    if (found) name = entry.gr_name;
    if (error == ENOENT || error == ESRCH || error == EBADF || error == EPERM)
      return 0;
    return error;
  }
}

int SystemCalls::randomBytes(unsigned char* bytes, std::size_t size) {
  if (faulted("random")) return -1;
  std::size_t have = 0;
  while (have < size) {
    // GRND_NONBLOCK returns an error rather than blocking on an entropy pool not yet ready; bytes
    // already got are kept, and the device fills the rest.
    const ssize_t got = ::getrandom(bytes + have, size - have, GRND_NONBLOCK);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have == size) return 0;
  // No getrandom (an old kernel): the device, which every Linux has.
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (have < size) {
    const ssize_t got = ::read(fd, bytes + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // A short read from the device fails the call.
  return have == size ? 0 : -1;
}

bool isPathSeparator(char c) { return c == '/'; }

std::size_t pathRootLength(const std::string& path) {
  // An absolute path has a root of length 1 (the leading slash); a relative or empty path has 0.
  return !path.empty() && path.front() == '/' ? 1 : 0;
}

std::string nativeDriveFolder(char) { return ""; }

char preferredSeparator() { return '/'; }

std::string nativePath(std::string path) { return path; }

std::size_t maxPathLength() { return PATH_MAX; }

const char* nullDevicePath() { return "/dev/null"; }

// Signals other than these four are described only as "a signal".
const char* signalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGXFSZ:
      return "SIGXFSZ";
    default:
      return "a signal";
  }
}

}  // namespace quorl
