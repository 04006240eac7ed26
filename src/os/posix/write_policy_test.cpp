/*
 * Gives ACL entries to one descriptor, through AclCalls installed for each case, and checks which
 * user, group or "every user" the write policy names. Mode, owner and group come from a FileInfo
 * each case builds, so only the real folder's descriptor is used; the folder is opened by
 * walkTrusted before AclCalls are installed.
 */
#include "os/write_policy.h"
#include "os/trusted_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/file_system.h"
#include "os/posix/system_calls.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

using Tag = AclEntry::Tag;
// Permission bits as in a mode: 4 read, 2 write, 1 run, so 7 is all three and 5 read and run.
constexpr std::uint32_t kRwx = 7;
constexpr std::uint32_t kRx = 5;
constexpr std::uint32_t kR = 4;

// Calls whose files carry the ACL entries a test gives.
class AclCalls : public SystemCalls {
 public:
  // -1 matches no descriptor until a test sets it; every other descriptor gets no entries and
  // success, which accessOf reads as the bits alone.
  int fd = -1;  // the one file that has them
  std::vector<AclEntry> access;
  std::vector<AclEntry> folder_default;
  int readAcl(int of, bool want_default,
              std::vector<AclEntry>& entries) override {
    entries.clear();
    if (of == fd) entries = want_default ? folder_default : access;
    return 0;
  }
};

// Who may write a file of root's is the system's answer: its bits without
// an ACL, and with one its entries under the mask, never the group bits
// (which are then the mask).
TEST(WritePolicy, OthersWhoMayWriteReadTheAcl) {
  struct Case {
    const char* name;
    std::uint32_t mode;
    std::uint32_t user;
    std::vector<AclEntry> access;
    std::vector<AclEntry> folder_default;
    const char* expected;
  };
  // A minimal ACL: owner 7, owning group 5 and others 5; `with` appends a named entry and a mask.
  const std::vector<AclEntry> base = {{Tag::kOwner, 0, kRwx},
                                      {Tag::kOwningGroup, 0, kRx},
                                      {Tag::kOthers, 0, kRx}};
  const auto with = [&](std::vector<AclEntry> more) {
    std::vector<AclEntry> entries = base;
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
  };
  // Traced cases: "another owner" stops at owner 4242 before any bits; "the group bits are the
  // mask" has an owning group of 5 under mask 6, which leaves 4, read only, so the group of mode
  // 0660 is not named, while the user's 6 under mask 6 keeps write.
  const Case cases[] = {
      {"bits: root's alone", S_IFDIR | 0755, 0, {}, {}, ""},
      // Users besides root may be members of root's group.
      {"bits: group root may write", S_IFDIR | 0775, 0, {}, {}, "group root"},
      {"bits: others may write", S_IFDIR | 0757, 0, {}, {}, "every user"},
      {"another owner", S_IFDIR | 0700, 4242, {}, {}, "user 4242"},
      {"a named user",
       S_IFDIR | 0775,
       0,
       with({{Tag::kUser, 4242, kRwx}, {Tag::kMask, 0, kRwx}}),
       {},
       "user 4242"},
      {"a named group",
       S_IFDIR | 0775,
       0,
       with({{Tag::kGroup, 4343, kRwx}, {Tag::kMask, 0, kRwx}}),
       {},
       "group 4343"},
      {"a named user under a mask without write",
       S_IFDIR | 0755,
       0,
       with({{Tag::kUser, 4242, kRwx}, {Tag::kMask, 0, kRx}}),
       {},
       ""},
      {"the group bits are the mask, not root's group",
       S_IFREG | 0660,
       0,
       with({{Tag::kUser, 4242, 6}, {Tag::kMask, 0, 6}}),
       {},
       "user 4242"},
      {"a named user who may only read",
       S_IFREG | 0640,
       0,
       with({{Tag::kUser, 4242, kR}, {Tag::kMask, 0, kR}}),
       {},
       ""},
      {"a default ACL for the files made in the folder",
       S_IFDIR | 0755,
       0,
       {},
       with({{Tag::kUser, 4242, kRwx}, {Tag::kMask, 0, kRwx}}),
       "user 4242"},
  };
  const testing::TempDir dir;
  // The one real descriptor AclCalls will recognise, opened while the system's own calls are still
  // in place.
  const UniqueFd fd = walkTrusted(dir.path() + "/", dir.path(), "cannot open").folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AclCalls calls;
    calls.fd = fd.get();
    calls.access = c.access;
    calls.folder_default = c.folder_default;
    // Installed for this case only; the scope ends with the iteration.
    const ScopedSystemCalls use(calls);
    FileInfo info{};
    info.mode = c.mode;
    info.user = c.user;
    // The sticky exemption is off, and "f" only appears in messages.
    EXPECT_EQ(othersWhoMayWrite(fd.get(), info, false, "f"), c.expected);
  }
}

// Only those who may write the folder may open its lock file.
TEST(WritePolicy, OnlyFolderWritersMayHoldTheLock) {
  struct Case {
    const char* name;
    std::uint32_t lock_mode;
    std::uint32_t lock_user;
    std::vector<AclEntry> lock_acl;
    std::uint32_t folder_mode;
    const char* expected;
  };
  // userWrites always counts the run's effective user as a writer, so locks owned by `me` pass on
  // their owner.
  const std::uint32_t me = ::geteuid();
  // Traced: "readable by everyone" has others 4 on the lock but 5, without write, on the folder;
  // "a named user who may read it" gives 4242 bits 4 under mask 6, enough to open but not to write
  // the folder of mode 0775.
  const Case cases[] = {
      {"the run's own, for itself", S_IFREG | 0600, me, {}, S_IFDIR | 0755, ""},
      {"shared with a group that may write",
       S_IFREG | 0660,
       me,
       {},
       S_IFDIR | 0775,
       ""},
      {"readable by a group that may not write",
       S_IFREG | 0640,
       me,
       {},
       S_IFDIR | 0755,
       "group 4343"},
      {"readable by everyone",
       S_IFREG | 0604,
       me,
       {},
       S_IFDIR | 0755,
       "every user"},
      {"a named user who may read it",
       S_IFREG | 0660,
       me,
       {{Tag::kOwner, 0, 6},
        {Tag::kUser, 4242, kR},
        {Tag::kOwningGroup, 0, 6},
        {Tag::kMask, 0, 6},
        {Tag::kOthers, 0, 0}},
       S_IFDIR | 0775,
       "user 4242"},
      {"another user's, who may not write",
       S_IFREG | 0600,
       4242,
       {},
       S_IFDIR | 0755,
       "user 4242"},
  };
  const testing::TempDir dir;
  // Two descriptors of the same folder: only lock_fd carries the ACL, so the folder's writers come
  // from its bits alone.
  const UniqueFd folder_fd = walkTrusted(dir.path() + "/", dir.path(), "cannot open").folder;
  const UniqueFd lock_fd = walkTrusted(dir.path() + "/", dir.path(), "cannot open").folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AclCalls calls;
    calls.fd = lock_fd.get();
    calls.access = c.lock_acl;
    const ScopedSystemCalls use(calls);
    FileInfo lock{};
    lock.mode = c.lock_mode;
    lock.user = c.lock_user;
    // Lock and folder share group 4343, so the folder's group bits decide whether the lock's group
    // may write it.
    lock.group = 4343;
    FileInfo folder{};
    folder.mode = c.folder_mode;
    folder.user = me;
    folder.group = 4343;
    EXPECT_EQ(whoMayHoldWithoutWriting(lock_fd.get(), lock, folder_fd.get(),
                                       folder, "l"),
              c.expected);
  }
}

}  // namespace
}  // namespace quorl
