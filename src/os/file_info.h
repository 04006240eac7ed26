// What the system tells of a file and of an account, the same on every
// system this program is built for. A file's kind and permission bits are
// in the POSIX encoding (S_IFREG, 0644, ...); its identity has 64 bits.
#ifndef QUORL_OS_FILE_INFO_H_
#define QUORL_OS_FILE_INFO_H_

#include <cstdint>
#include <string>

namespace quorl {

struct Timestamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

struct FileInfo {
  // The kinds of file, in `mode`'s encoding.
  static constexpr std::uint32_t kKindBits = 0170000;
  static constexpr std::uint32_t kRegular = 0100000;
  static constexpr std::uint32_t kFolder = 0040000;
  static constexpr std::uint32_t kLink = 0120000;
  static constexpr std::uint32_t kFifo = 0010000;
  static constexpr std::uint32_t kCharDevice = 0020000;
  static constexpr std::uint32_t kBlockDevice = 0060000;
  static constexpr std::uint32_t kSocket = 0140000;
  // The bit of a folder in which only a file's owner may replace it.
  static constexpr std::uint32_t kSticky = 01000;

  bool isRegular() const { return (mode & kKindBits) == kRegular; }
  bool isFolder() const { return (mode & kKindBits) == kFolder; }
  bool isLink() const { return (mode & kKindBits) == kLink; }
  bool isFifo() const { return (mode & kKindBits) == kFifo; }
  bool isCharDevice() const { return (mode & kKindBits) == kCharDevice; }
  bool isBlockDevice() const { return (mode & kKindBits) == kBlockDevice; }
  bool isSocket() const { return (mode & kKindBits) == kSocket; }
  bool isSticky() const { return (mode & kSticky) != 0; }
  // The permission bits, set-user, set-group and sticky bits included.
  std::uint32_t permissions() const { return mode & 07777; }
  // True when `other` is the same file.
  bool sameFile(const FileInfo& other) const {
    return device == other.device && inode == other.inode;
  }

  std::uint64_t device = 0;  // with `inode`, the file's identity
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;   // the kind and 07777 permission bits
  std::uint32_t user = 0;   // the owner's user number
  std::uint32_t group = 0;  // the owner's group number
  std::uint64_t links = 0;  // how many names the file has
  std::int64_t size = 0;
  Timestamp accessed;
  Timestamp modified;
};

// One entry of a file's access control list, as POSIX ACLs have them: who
// it is for and what it allows (kRead, kWrite, kExecute).
struct AclEntry {
  enum class Tag : std::uint8_t {
    kOwner,        // the file's owner
    kUser,         // a named user, `id`
    kOwningGroup,  // the file's group
    kGroup,        // a named group, `id`
    kMask,         // the most any kUser, kOwningGroup or kGroup entry gets
    kOthers,       // everyone else
  };
  static constexpr std::uint32_t kRead = 4;
  static constexpr std::uint32_t kWrite = 2;
  static constexpr std::uint32_t kExecute = 1;
  Tag tag = Tag::kOthers;
  std::uint32_t id = 0;
  std::uint32_t allows = 0;
};

// An account, as the system's account database gives it.
struct UserEntry {
  std::string name;
  std::uint32_t user = 0;   // its user number
  std::uint32_t group = 0;  // its primary group's number
  std::string home;         // its home folder, "" when none is known
};

}  // namespace quorl

#endif  // QUORL_OS_FILE_INFO_H_
