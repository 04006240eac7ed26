/*
 * Test helpers that build on-disk situations: modes, owners, FIFOs, device nodes, links, bound
 * sockets and held locks. infoOf and userNamed go through systemCalls(), so installed calls and
 * the fault hook apply to them; the other helpers call the C library directly. Failures are
 * reported through gtest with the path and strerror. An ASSERT in a void helper returns only from
 * that helper. Each class keeps a descriptor and closes it when it is released or destroyed.
 */
#include "os/testing/fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/folder_locks.h"
#include "os/posix/system_calls.h"

namespace quorl::testing {

FileInfo infoOf(const std::string& path, bool follow) {
  FileInfo info{};
  EXPECT_EQ(systemCalls().fstatAt(AT_FDCWD, path.c_str(), &info,
                                  follow ? 0 : AT_SYMLINK_NOFOLLOW),
            0)
      << path << ": " << std::strerror(errno);
  return info;
}

void setPermissions(const std::string& path, std::uint32_t bits) {
  EXPECT_EQ(::chmod(path.c_str(), static_cast<mode_t>(bits)), 0)
      << path << ": " << std::strerror(errno);
}

void setOwner(const std::string& path, std::uint32_t user,
              std::uint32_t group) {
  EXPECT_EQ(::lchown(path.c_str(), user, group), 0)
      << path << ": " << std::strerror(errno);
}

void makeFifo(const std::string& path, std::uint32_t bits) {
  ASSERT_EQ(::mkfifo(path.c_str(), static_cast<mode_t>(bits)), 0)
      << path << ": " << std::strerror(errno);
}

bool makeBlockDevice(const std::string& path) {
  // Reports false instead of failing the test, so a caller can skip the test when the node cannot
  // be made.
  return ::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
}

void makeHardLink(const std::string& existing, const std::string& name) {
  ASSERT_EQ(::link(existing.c_str(), name.c_str()), 0)
      << name << ": " << std::strerror(errno);
}

bool hasAccessAcl(const std::string& path) {
  char value[256];
  // A return of 0 or more means an access ACL exists, and ENODATA means it does not. Any other
  // error also counts as having one, including ERANGE for a value longer than 256 bytes.
  return ::getxattr(path.c_str(), "system.posix_acl_access", value,
                    sizeof value) >= 0 ||
         errno != ENODATA;
}

std::size_t nameLimitOf(const std::string& path) {
  return static_cast<std::size_t>(::pathconf(path.c_str(), _PC_NAME_MAX));
}

std::optional<UserEntry> userNamed(const std::string& name) {
  UserEntry entry;
  bool found = false;
  // A failed look-up and a missing account both give nullopt.
  if (systemCalls().userByName(name, entry, found) != 0 || !found) {
    return std::nullopt;
  }
  return entry;
}

BoundSocket::BoundSocket(const std::string& path) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  EXPECT_LT(path.size(), sizeof address.sun_path) << path;
  // Copies at most sizeof sun_path - 1 bytes into the zeroed address, so a terminator always
  // remains; an over-long path is cut after the EXPECT flags it.
  std::copy_n(path.begin(), std::min(path.size(), sizeof address.sun_path - 1),
              address.sun_path);
  EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address),
            0)
      << path << ": " << std::strerror(errno);
}

BoundSocket::~BoundSocket() { ::close(fd_); }

AnotherRunsLock::AnotherRunsLock(const std::string& dir) {
  fd_ = ::open((dir + "/" + kLockFileName).c_str(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // l_start and l_len stay 0, so the lock covers the whole file. It is held until release closes
  // the descriptor.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0)
      << dir << ": " << std::strerror(errno);
}

void AnotherRunsLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FlockedFolder::FlockedFolder(const std::string& dir) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(::flock(fd_, LOCK_EX), 0) << dir << ": " << std::strerror(errno);
}

FlockedFolder::~FlockedFolder() { ::close(fd_); }

FifoReader::FifoReader(const std::string& path) {
  // O_NONBLOCK lets the read end open before any writer exists; without it, open would wait.
  reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(reader_, 0) << path << ": " << std::strerror(errno);
  // Keeping a writer open means reads wait instead of seeing end of file while the code under test
  // has not opened the FIFO.
  writer_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // no end of file yet
  ::fcntl(reader_, F_SETFL, 0);
  thread_ = std::thread([this] {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(reader_, buffer, sizeof buffer)) > 0) {
      // Only the thread writes received_; finish reads it after join.
      received_.append(buffer, static_cast<std::size_t>(got));
    }
  });
}

std::string FifoReader::finish() {
  // Once this writer is closed and any others are too, read returns 0 and the thread ends.
  if (writer_ >= 0) ::close(writer_);
  writer_ = -1;
  if (thread_.joinable()) thread_.join();
  return received_;
}

FifoReader::~FifoReader() {
  // Joins the thread before reader_ is closed, so the read loop never uses a closed descriptor.
  finish();
  ::close(reader_);
}

}  // namespace quorl::testing
