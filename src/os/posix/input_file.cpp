/*
 * Opens a file for reading, refuses anything that is not a regular file, and, when the run is
 * root, accepts only files that root owns and that have a single name. The constructor records the
 * opened file's status in opened_, and size, readUpTo and changedSinceOpened all work from it. A
 * missing file may leave fd_ at -1, and then the object reads as empty, with size 0, and never as
 * changed. Each failure after a successful open closes the descriptor and sets fd_ to -1 before
 * throwing, so the destructor closes only a descriptor that is still held.
 */
#include "os/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/posix/system_calls.h"
#include "os/trusted_path.h"
#include "os/write_policy.h"

namespace quorl {
namespace {

// Gives the kind of a file that failed S_ISREG, for the refusal message; a mode matching none of
// the listed kinds gets the generic phrase.
const char* kindOf(std::uint32_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

InputFile::InputFile(const std::string& path, std::string shown,
                     IfMissing if_missing, Purpose purpose)
    : shown_(std::move(shown)) {
  // O_NONBLOCK: opening a FIFO with no writer must not hang the run.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd_ = openTrusted(path, shown_, flags, purpose);
  // With kReadAsEmpty a missing file is no error: fd_ stays negative and every reader below treats
  // the object as an empty file.
  if (fd_ < 0 && errno == ENOENT && if_missing == IfMissing::kReadAsEmpty) {
    return;
  }
  if (fd_ < 0 && errno == ENOENT && if_missing == IfMissing::kCreateEmpty) {
    // O_EXCL makes the create fail with EEXIST rather than open a file made in between, which is
    // then opened plainly below; the 0666 mode is narrowed further by the process umask.
    fd_ = openTrusted(path, shown_, flags | O_CREAT | O_EXCL, purpose, 0666);
    if (fd_ < 0 && errno == EEXIST) {
      fd_ = openTrusted(path, shown_, flags, purpose);  // made meanwhile
    } else if (fd_ < 0) {
      // errno is saved first because strerror and userName may change it before the message is
      // built.
      const int error = errno;
      throw FileError(shown_,
                      std::string("cannot create: ") + std::strerror(error) +
                          " for " + userName(::geteuid()),
                      kindOfSystemError(error));
    }
  }
  // Any remaining open failure lands here, including ENOENT under a policy that asks for neither
  // empty behaviour.
  if (fd_ < 0) throw systemError(shown_, "cannot open", errno);
  // Status comes from the descriptor, not the path, so the checks below and the later size and
  // change tests concern the very file that was opened.
  if (systemCalls().fstat(fd_, &opened_) != 0) {
    const int error = errno;
    systemCalls().close(fd_);
    fd_ = -1;
    throw systemError(shown_, "cannot read", error);
  }
  // O_NONBLOCK lets a FIFO or device open without hanging, and this rejects it before anything
  // reads from it.
  if (!S_ISREG(opened_.mode)) {
    systemCalls().close(fd_);
    fd_ = -1;
    throw FileError(shown_, std::string("is ") + kindOf(opened_.mode) +
                                ", not a regular file; refusing to read it");
  }
  // Ownership checks apply only when the effective user is root; other runs accept any regular
  // file.
  if (::geteuid() != 0) return;
  std::uint32_t owner = opened_.user;
  try {
    owner = trueOwner(fd_, opened_, shown_);
    // requireRootsFile runs only for a root-owned file with one link; a throw from it or from
    // trueOwner closes fd_ and is passed on unchanged.
    if (owner == 0 && opened_.links == 1) {
      requireRootsFile(fd_, opened_, shown_);
    }
  } catch (...) {
    systemCalls().close(fd_);
    fd_ = -1;
    throw;
  }
  // For example, an owner of 1000 with one link gives "belongs to" that user, while owner 0 with
  // two links gives "has more than one name".
  if (owner != 0 || opened_.links > 1) {
    // What the game's files say decides where root would write, and a
    // second name of a file may have been made by anyone who can write a
    // folder.
    const bool shared = opened_.links > 1;
    systemCalls().close(fd_);
    fd_ = -1;
    // With root as owner there is no other user to suggest, so the message shows the literal
    // placeholder NAME.
    const std::string user = owner != 0 ? userName(owner) : "NAME";
    throw FileError(
        shown_,
        std::string(shared ? "has more than one name"
                           : "belongs to " + userName(owner)) +
            ", and a run as root reads only root's files with one name; run "
            "as the game's user with --user " +
            user);
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) systemCalls().close(fd_);
}

std::uint64_t InputFile::size() const {
  return fd_ < 0 ? 0 : static_cast<std::uint64_t>(opened_.size);
}

std::string InputFile::readUpTo(std::uint64_t limit) {
  std::string bytes;
  if (fd_ < 0) return bytes;
  // Initial room is the size seen at open plus 64 KiB, capped at limit; a 10-byte file with a 1
  // MiB limit starts at 65546 bytes, so a file that grew a little still fits in one pass.
  bytes.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(limit, size() + 65536)));
  std::size_t have = 0;
  for (;;) {
    // When the buffer fills, reading stops once limit is reached, otherwise the buffer grows to
    // twice its length plus 64 KiB, again capped, so the result never exceeds limit bytes.
    if (have == bytes.size()) {
      if (have >= limit) break;
      bytes.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(limit, have * 2 + 65536)));
    }
    // pread at offset have reads from the file's start whatever the descriptor's current position
    // is.
    const ssize_t got =
        systemCalls().pread(fd_, bytes.data() + have, bytes.size() - have,
                            static_cast<off_t>(have));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw systemError(shown_, "cannot read", errno);
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  // Drops the unused room, leaving exactly the bytes read.
  bytes.resize(have);
  return bytes;
}

bool InputFile::changedSinceOpened() const {
  if (fd_ < 0) return false;
  FileInfo now{};
  // A failing fstat counts as a change, so callers lean toward treating the file as modified.
  if (systemCalls().fstat(fd_, &now) != 0) return true;
  // Size plus modification time down to the nanosecond; a rewrite that keeps both the same goes
  // unseen.
  return now.size != opened_.size ||
         now.modified.seconds != opened_.modified.seconds ||
         now.modified.nanoseconds != opened_.modified.nanoseconds;
}

}  // namespace quorl
