#include "os/folder_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>

#include "os/folder.h"
#include "os/testing/fixtures.h"
#include "os/trusted_path.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

// A lock file of the run's own that others may open is put right by a new
// file renamed over it: a descriptor someone opened before, and the lock
// they hold through it, stay with the old file and hold up no run.
TEST(FolderLocks, ALockFileOthersMayOpenIsReplacedNotChanged) {
  const testing::TempDir dir;
  testing::setPermissions(dir.path(), 0755);
  const std::string lock = dir / kLockFileName;
  testing::writeFile(lock, "");
  testing::setPermissions(lock, 0644);
  const FileInfo before = testing::infoOf(lock);
  // Another user's descriptor, opened while every user could read it, with
  // a read lock that would keep a write lock out.
  const int theirs = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(theirs, 0);
  struct flock hold {};
  hold.l_type = F_RDLCK;
  hold.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(theirs, F_OFD_SETLK, &hold), 0);

  const Folder folder(
      walkTrusted(dir.path() + "/", dir.path(), "cannot open").folder,
      Purpose::kWrite);
  {
    FolderLocks locks;
    bool waited = false;
    locks.lockAll({LockedFolder(folder, dir.path())},
                  std::chrono::milliseconds(0),
                  [&](const std::string&) { waited = true; });
    EXPECT_FALSE(waited);
    const FileInfo after = testing::infoOf(lock);
    EXPECT_FALSE(after.sameFile(before));
    EXPECT_EQ(after.permissions(), 0600u);
  }
  struct stat got {};
  ASSERT_EQ(::fstat(theirs, &got), 0);
  EXPECT_EQ(got.st_mode & 07777, 0644u);  // theirs is the old file, unchanged
  ::close(theirs);
  // Nothing but the lock file: no temporary left.
  const auto entries = std::filesystem::directory_iterator(dir.path());
  EXPECT_EQ(std::distance(std::filesystem::begin(entries),
                          std::filesystem::end(entries)),
            1);
}

}  // namespace
}  // namespace quorl
