// Fixtures that only the system itself can make, for the tests of every
// layer (on POSIX, but for createForWriting, which every system has): owners
// and permission bits, FIFOs, sockets and devices, hard links, another run's
// lock and a folder locked the old way, and the accounts of the machine. Each
// fails the test that calls it when the system refuses.
#ifndef QUORL_OS_TESTING_FIXTURES_H_
#define QUORL_OS_TESTING_FIXTURES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "os/file_info.h"
#include "os/unique_fd.h"

namespace quorl::testing {

// What the system tells of `path`: of what it leads to, or with `follow`
// false of a link itself.
FileInfo infoOf(const std::string& path, bool follow = true);

// Sets the permission bits (07777) of `path`.
void setPermissions(const std::string& path, std::uint32_t bits);

// Gives `path` (a link itself, not what it names) to `user` and `group`.
void setOwner(const std::string& path, std::uint32_t user, std::uint32_t group);

// Makes a FIFO at `path`.
void makeFifo(const std::string& path, std::uint32_t bits = 0600);

// Makes a block device (the first loop device's numbers) at `path`; false
// where the run may not.
bool makeBlockDevice(const std::string& path);

// Gives the file `existing` the further name `name`.
void makeHardLink(const std::string& existing, const std::string& name);

// True when `path` carries an access ACL of its own.
bool hasAccessAcl(const std::string& path);

// The longest name the folder `path` takes.
std::size_t nameLimitOf(const std::string& path);

// Whether names in the folder `path` are the same in any case: 1, 0, or -1
// when the system cannot tell; on every system.
int foldsCase(const std::string& path);

// Makes every folder's names the same in any case, as on FAT, exFAT and
// NTFS, for the object's lifetime; on every system.
class FoldingFileSystems {
 public:
  FoldingFileSystems();
  FoldingFileSystems(const FoldingFileSystems&) = delete;
  FoldingFileSystems& operator=(const FoldingFileSystems&) = delete;
  ~FoldingFileSystems();

 private:
  struct Calls;
  std::unique_ptr<Calls> calls_;
};

// The user `name` of the machine's accounts, if there is one.
std::optional<UserEntry> userNamed(const std::string& name);

// A file created (or emptied) at `path`, open for writing; on every
// system.
UniqueFd createForWriting(const std::string& path);

// A Unix socket bound at `path` while the object lives.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path);
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  ~BoundSocket();

 private:
  int fd_ = -1;
};

// The lock another run holds on the folder `dir` (a write lock on its lock
// file), until release() or the end of the object.
class AnotherRunsLock {
 public:
  explicit AnotherRunsLock(const std::string& dir);
  AnotherRunsLock(const AnotherRunsLock&) = delete;
  AnotherRunsLock& operator=(const AnotherRunsLock&) = delete;
  ~AnotherRunsLock() { release(); }
  void release();

 private:
  int fd_ = -1;
};

// The folder `dir` locked the old way (flock), as a user who may only read
// it can lock it, while the object lives.
class FlockedFolder {
 public:
  explicit FlockedFolder(const std::string& dir);
  FlockedFolder(const FlockedFolder&) = delete;
  FlockedFolder& operator=(const FlockedFolder&) = delete;
  ~FlockedFolder();

 private:
  int fd_ = -1;
};

// A program that reads the FIFO `path` to its end, from the moment the
// object is made; the FIFO is held open for writing too, so that it ends
// only at finish().
class FifoReader {
 public:
  explicit FifoReader(const std::string& path);
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  ~FifoReader();
  // Ends the FIFO and returns every byte read.
  std::string finish();

 private:
  int reader_ = -1;
  int writer_ = -1;
  std::string received_;
  std::thread thread_;
};

}  // namespace quorl::testing

#endif  // QUORL_OS_TESTING_FIXTURES_H_
