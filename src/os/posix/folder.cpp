/*
 * Turns descriptor operations on files and folders into Status results, reaching the system only
 * through systemCalls(). Folder methods work relative to the folder's own descriptor. Its opens
 * pass O_NOFOLLOW and are made while an Admission for the folder's purpose is alive. Each failure
 * becomes a Status built from errno, which is read at once after the failing call.
 */
#include "os/folder.h"

#include <cerrno>

#include "os/posix/system_calls.h"
#include "os/posix/system_names.h"
#include "os/temp_files.h"

namespace quorl {
namespace {

Status lastError() { return Status::fromSystem(errno); }

Status result(int returned) { return returned == 0 ? Status() : lastError(); }

// On success `file` takes ownership of the descriptor; on failure it is left untouched.
Status opened(int fd, File& file) {
  if (fd < 0) return lastError();
  file = File(UniqueFd(fd));
  return Status();
}

}  // namespace

// The descriptor goes to borrowed_, not fd_, so close() only forgets it and the caller keeps
// owning it.
File File::borrowed(int descriptor) {
  File file;
  file.borrowed_ = descriptor;
  return file;
}

Status File::info(FileInfo& info) const {
  return result(systemCalls().fstat(descriptor(), &info));
}

// Makes one write, retried only on EINTR. `written` may be less than the size of `bytes`, and an
// empty `bytes` succeeds with 0.
Status File::write(std::string_view bytes, std::size_t& written) {
  written = 0;
  for (;;) {
    const ssize_t got =
        systemCalls().write(descriptor(), bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return lastError();
    // A write that takes nothing would be tried for ever.
    if (got == 0 && !bytes.empty()) return Status::fromSystem(EIO);
    written = static_cast<std::size_t>(got);
    return Status();
  }
}

// Writes what is left until none remains: if a write takes 3 of 10 bytes, the next write is of the
// last 7. The first error stops it, with some bytes already written.
Status File::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (Status status = write(bytes, written); !status.ok()) return status;
    bytes.remove_prefix(written);
  }
  return Status();
}

Status File::read(char* bytes, std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t read = systemCalls().read(descriptor(), bytes, size);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return lastError();
    got = static_cast<std::size_t>(read);
    return Status();
  }
}

// `ready` false with an OK status means `wait` ran out with the file still not writable.
Status File::waitWritable(std::chrono::milliseconds wait, bool& ready) {
  ready = false;
  const int polled =
      systemCalls().waitWritable(descriptor(), static_cast<int>(wait.count()));
  if (polled < 0 && errno == EINTR) {
    ready = true;  // try again
    return Status();
  }
  if (polled < 0) return lastError();
  ready = polled > 0;
  return Status();
}

void File::startWriteOut() { systemCalls().startWriteOut(descriptor()); }

Status File::flush() { return result(systemCalls().fsync(descriptor())); }

// An owned descriptor is released before close, so the File holds nothing afterward even if close
// fails; a borrowed one is just forgotten.
Status File::close() {
  if (!fd_.valid()) {
    borrowed_ = -1;
    return Status();
  }
  return result(systemCalls().close(fd_.release()));
}

// kKeepUser becomes uid -1, which fchown takes as keeping the current owner.
Status File::setOwner(std::uint32_t user, std::uint32_t group) {
  return result(systemCalls().fchown(
      descriptor(),
      user == kKeepUser ? static_cast<uid_t>(-1) : static_cast<uid_t>(user),
      static_cast<gid_t>(group)));
}

Status File::setPermissions(std::uint32_t bits) {
  return result(
      systemCalls().fchmod(descriptor(), static_cast<mode_t>(bits & 07777)));
}

Status File::setTimes(Timestamp accessed, Timestamp modified) {
  return result(systemCalls().setTimes(descriptor(), accessed, modified));
}

Status File::removeAcl() {
  return result(systemCalls().removeAcl(descriptor()));
}

Status Folder::info(FileInfo& info) const {
  return result(systemCalls().fstat(fd_.get(), &info));
}

Status Folder::look(const std::string& name, FileInfo& info) const {
  return result(systemCalls().fstatAt(fd_.get(), name.c_str(), &info,
                                      AT_SYMLINK_NOFOLLOW));
}

Status Folder::lookThrough(const std::string& name, FileInfo& info) const {
  return result(systemCalls().fstatAt(fd_.get(), name.c_str(), &info, 0));
}

// O_EXCL fails with EEXIST on any existing name, a symbolic link included, and 0600 keeps the new
// file to its owner until its permissions are set otherwise.
Status Folder::createNew(const std::string& name, File& file) const {
  const Admission admitted(purposeName(purpose_));
  return opened(systemCalls().openAt(
                    fd_.get(), name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600),
                file);
}

// O_NONBLOCK lets a FIFO open for reading at once instead of waiting for a writer.
Status Folder::openToRead(const std::string& name, File& file) const {
  const Admission admitted(purposeName(purpose_));
  return opened(
      systemCalls().openAt(fd_.get(), name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0),
      file);
}

// Opens only an existing file; O_NONBLOCK makes a FIFO with no reader fail with ENXIO instead of
// blocking.
Status Folder::openToWrite(const std::string& name, File& file) const {
  const Admission admitted(purposeName(purpose_));
  return opened(
      systemCalls().openAt(
          fd_.get(), name.c_str(),
          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0),
      file);
}

Status Folder::link(const std::string& existing,
                    const std::string& name) const {
  return result(
      systemCalls().linkAt(fd_.get(), existing.c_str(), name.c_str()));
}

Status Folder::rename(const std::string& from, const std::string& to) const {
  return result(systemCalls().renameAt(fd_.get(), from.c_str(), to.c_str()));
}

Status Folder::exchange(const std::string& a, const std::string& b) const {
  if (systemCalls().exchangeAt(fd_.get(), a.c_str(), b.c_str()) == 0) {
    return Status();
  }
  // The kernel or the file system that cannot swap says EINVAL.
  if (errno == EINVAL) {
    return Status(ErrorKind::kNotSupported, Status::fromSystem(EINVAL).text());
  }
  return lastError();
}

Status Folder::remove(const std::string& name) const {
  return result(systemCalls().unlinkAt(fd_.get(), name.c_str()));
}

Status Folder::mayCreateFiles() const {
  return result(systemCalls().accessAt(fd_.get(), ".", W_OK | X_OK));
}

// A limit of 0 or less, meaning an error or no limit, falls back to NAME_MAX.
std::size_t Folder::nameLimit() const {
  const long limit = systemCalls().nameMax(fd_.get());
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

int Folder::foldsCase() const { return systemCalls().foldsCase(fd_.get()); }

Status resolvePath(const std::string& path, std::string& real) {
  real = systemCalls().realPath(path);
  return real.empty() ? lastError() : Status();
}

Status checkFolder(const std::string& path) {
  FileInfo info{};
  if (systemCalls().stat(path.c_str(), &info) != 0) return lastError();
  return info.isFolder() ? Status() : Status::fromSystem(ENOTDIR);
}

Status openCurrentFolder(Folder& folder) {
  const Admission admitted("game");
  const int fd = systemCalls().openAt(AT_FDCWD, ".",
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return lastError();
  folder = Folder(UniqueFd(fd), Purpose::kBelieve);
  return Status();
}

// Reopening through /proc/self/fd gives a new open file description for writing, whatever flags
// the original descriptor was opened with.
Status KernelObject::openToWrite(File& file) const {
  const Admission admitted("write");
  return opened(
      systemCalls().openAt(
          AT_FDCWD, ("/proc/self/fd/" + std::to_string(object_.get())).c_str(),
          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0),
      file);
}

void TempFile::remove() {
  if (!held()) return;
  systemCalls().unlinkAt(dir_, name_.c_str());
  release();
}

// Compares against a fresh stat of the null device; when that stat fails, the answer is false.
bool isNullDevice(const FileInfo& info) {
  FileInfo null_device{};
  return systemCalls().stat(nullDevicePath(), &null_device) == 0 &&
         null_device.sameFile(info);
}

std::uint32_t newFilePermissions() {
  // The umask can only be read by setting it, so it is set to 0 and restored at once. With a umask
  // of 022 the result is 0644.
  const auto mask = static_cast<mode_t>(::umask(0));
  ::umask(mask);
  return 0666u & ~static_cast<std::uint32_t>(mask);
}

}  // namespace quorl
