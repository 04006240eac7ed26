// The raw calls this layer is made of, kept inside it as a table: the
// POSIX implementation (posix/) makes them of the kernel's calls, the
// Windows one (windows/) of Win32's. The layer's operations (folder.h,
// trusted_path.h, folder_locks.h, ...) are written over them once; nothing
// above this layer uses them. Each call asks the fault hook (faults.h) by
// its operation's name first, so that a test can fail any operation at any
// step; a test of this layer may also install other calls, to give answers
// that this machine cannot (an ACL, a file system that folds case). It is
// also where the calls that older kernels or C libraries lack get their
// fallbacks.
#ifndef QUORL_OS_SYSTEM_CALLS_H_
#define QUORL_OS_SYSTEM_CALLS_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "os/file_info.h"
#include "os/paths.h"
#include "os/posix/system_names.h"

namespace quorl {

// Each call behaves as the system call of its name: it returns what that
// returns and sets errno as it does. Each first asks the fault hook, and
// fails as told without being made (but for close, which releases the
// descriptor all the same, as a close that fails does).
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual int openAt(int dir, const char* name, int flags, mode_t mode);
  virtual int close(int fd);
  virtual int fstatAt(int dir, const char* name, FileInfo* info, int flags);
  virtual int fstat(int fd, FileInfo* info);
  // Reads the whole text of a link, at any length. With `name` "" it reads
  // the link that `dir` itself is (opened O_PATH | O_NOFOLLOW). On Windows
  // the text is the absolute path that the link or junction leads to now.
  virtual int readLinkAt(int dir, const char* name, std::string& text);
  // True when `dir` lies on the kernel's /proc file system.
  virtual bool onProc(int dir);
  // Who owns the file system that `fd` lies on, when its mounter chose the
  // owners it reports: a FUSE mount made by a user (user_id= other than 0),
  // or vfat, exFAT, NTFS and CIFS mounted with uid= (kNoMountOwner: owners
  // are the files' own, as on ext4). Returns 0, or -1 with errno set when
  // the system cannot tell who mounted it.
  static constexpr std::uint32_t kNoMountOwner = 0xffffffffu;
  virtual int mountOwner(int fd, std::uint32_t& owner);
  virtual ssize_t read(int fd, void* bytes, std::size_t size);
  virtual ssize_t pread(int fd, void* bytes, std::size_t size, off_t offset);
  virtual ssize_t write(int fd, const void* bytes, std::size_t size);
  virtual int fsync(int fd);
  // Starts writing `fd`'s dirty pages out without waiting (sync_file_range
  // with SYNC_FILE_RANGE_WRITE); a hint, which may do nothing.
  virtual void startWriteOut(int fd);
  // Waits at most `milliseconds` until `fd` can be written (poll with
  // POLLOUT): returns 1 when it can, 0 on time-out, -1 with errno set.
  virtual int waitWritable(int fd, int milliseconds);
  // The longest file name the folder `dir` takes (fpathconf _PC_NAME_MAX),
  // or -1 when it does not say.
  virtual long nameMax(int dir);
  // The absolute path with every link followed (realpath), or "" with
  // errno set.
  virtual std::string realPath(const std::string& path);
  virtual int stat(const char* path, FileInfo* info);
  // The absolute path of the current folder (getcwd), or "" with errno
  // set.
  virtual std::string currentFolder();
  // Takes (F_WRLCK) or drops (F_UNLCK) an open-file-description lock on the
  // whole of `fd`, without waiting (F_OFD_SETLK).
  virtual int lockFile(int fd, short type);
  virtual int linkAt(int dir, const char* from, const char* to);
  virtual int renameAt(int dir, const char* from, const char* to);
  // Swaps the two names atomically (renameat2 with RENAME_EXCHANGE).
  // Fails with EINVAL where the kernel or the file system cannot.
  virtual int exchangeAt(int dir, const char* a, const char* b);
  virtual int unlinkAt(int dir, const char* name);
  virtual int fchown(int fd, uid_t user, gid_t group);
  virtual int fchmod(int fd, mode_t mode);
  // Sets the file's access and modification times (futimens).
  virtual int setTimes(int fd, Timestamp accessed, Timestamp modified);
  virtual int fchdir(int fd);
  virtual int accessAt(int dir, const char* name, int mode);
  // Calls `each` with every entry of the folder open as `dir`, "." and
  // ".." left out, one at a time, so that a folder of any size costs no
  // memory; returns 0, or -1 with errno set when the folder cannot be
  // listed whole. `each` returns false to stop early.
  virtual int forEachEntry(int dir,
                           const std::function<bool(const char*)>& each);
  // Fills `entries` with the file's ACL entries beyond its permission bits
  // (the access ACL, or with `folder_default` a folder's default ACL), or
  // leaves it empty when it has none or its file system keeps none.
  // Returns 0, or -1 with errno set.
  virtual int readAcl(int fd, bool folder_default,
                      std::vector<AclEntry>& entries);
  // Removes the file's access ACL, if any, leaving its permission bits;
  // returns 0, or -1 with errno set.
  virtual int removeAcl(int fd);
  // Whether names in the folder `dir` are the same in any case, as on
  // FAT, exFAT, NTFS, SMB shares, FUSE and ext4's casefold folders: 1, 0,
  // or -1 when the system cannot tell.
  virtual int foldsCase(int dir);
  // Looks up an account by name or by number. Returns 0 and sets `found`
  // (false: no such account), or an errno value when the look-up failed.
  virtual int userByName(const std::string& name, UserEntry& entry,
                         bool& found);
  virtual int userById(std::uint32_t uid, UserEntry& entry, bool& found);
  // Looks up a group by number, as userById does; `name` gets its name.
  virtual int groupById(gid_t gid, std::string& name, bool& found);
  // Fills `bytes` with `size` unpredictable bytes; returns 0, or -1 when
  // no source of them works.
  virtual int randomBytes(unsigned char* bytes, std::size_t size);

 protected:
  // True, with errno set, when the fault hook fails `operation`.
  static bool faulted(const char* operation);
};

// Marks every operation made while it lives as admitted by the gate for
// `purpose` (faults.h's admittedFor); marks nest.
class Admission {
 public:
  explicit Admission(const char* purpose);
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;
  ~Admission();

 private:
  const char* previous_;
};

// The calls in use: the system's own unless a test installed others.
SystemCalls& systemCalls();

// Makes `calls` the calls in use for the object's lifetime; for tests.
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(SystemCalls& calls);
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;
  ~ScopedSystemCalls();

 private:
  SystemCalls* previous_;
};

}  // namespace quorl

#endif  // QUORL_OS_SYSTEM_CALLS_H_
