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
  std::uint64_t device = 0;  // with `inode`, the file's identity
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;   // S_IFMT kind and 07777 permission bits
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
