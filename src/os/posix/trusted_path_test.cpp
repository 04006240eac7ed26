// The trusted walk through the seam: a link swapped between two calls, link
// text of any length, links with a second name, the kernel's own links.
#include "os/trusted_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "os/file_error.h"
#include "os/posix/system_calls.h"
#include "testing/operation_faults.h"
#include "testing/test_support.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// A trusted link swapped for another user's between any two calls of the
// walk: what the walk checked is what it follows; it reaches the trusted
// link's folder or refuses, and never follows the other user's text.
TEST(TrustedPath, ALinkSwappedBetweenCallsIsFollowedAsChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another's link";
  for (const char* call : {"look", "follow", "open"}) {
    for (int nth = 1; nth <= 4; ++nth) {
      SCOPED_TRACE(std::string(call) + " call " + std::to_string(nth));
      const TempDir dir;
      fs::create_directory(dir / "good");
      fs::create_directory(dir / "evil");
      fs::create_symlink("good", dir / "out");
      fs::create_symlink("evil", dir / "swap");
      ASSERT_EQ(::lchown((dir / "swap").c_str(), 4001, 4001), 0);
      testing::OperationFaults faults;
      faults.before(call, nth, [&] {
        ::rename((dir / "swap").c_str(), (dir / "out").c_str());
      });
      try {
        const TrustedPath where =
            walkTrusted(dir / "out/b.txt", "b.txt", "cannot create");
        EXPECT_EQ(where.target, dir / "good/b.txt");
        struct stat reached {};
        struct stat good {};
        ASSERT_EQ(::fstat(where.folder.get(), &reached), 0);
        ASSERT_EQ(::stat((dir / "good").c_str(), &good), 0);
        EXPECT_EQ(reached.st_ino, good.st_ino);
      } catch (const FileError& error) {
        EXPECT_NE(error.reason().find("is a link owned by user 4001"),
                  std::string::npos)
            << error.what();
      }
    }
  }
}

TEST(TrustedPath, ReadsLinkTextOfAnyLengthWhole) {
  const TempDir dir;
  fs::create_directory(dir / "real");
  std::string text;
  while (text.size() < 3000) text += "./";
  text += "real";
  fs::create_symlink(text, dir / "long");
  const TrustedPath where =
      walkTrusted(dir / "long/b.txt", "b.txt", "cannot create");
  EXPECT_EQ(where.name, "b.txt");
  struct stat reached {};
  struct stat real {};
  ASSERT_EQ(::fstat(where.folder.get(), &reached), 0);
  ASSERT_EQ(::stat((dir / "real").c_str(), &real), 0);
  EXPECT_EQ(reached.st_ino, real.st_ino);
}

// A second name of a link can be made by anyone who may write a folder,
// of a link that root or the run's user made elsewhere.
TEST(TrustedPath, ALinkWithASecondNameIsNotFollowed) {
  const TempDir dir;
  writeFile(dir / "secret", "S");
  fs::create_symlink(dir / "secret", dir / "root-link");
  ASSERT_EQ(::linkat(AT_FDCWD, (dir / "root-link").c_str(), AT_FDCWD,
                     (dir / "planted").c_str(), 0),
            0);
  EXPECT_TRUE(testing::throwsFileError(
      [&] { walkTrusted(dir / "planted", "planted", "cannot create"); },
      dir / "planted", "more than one name"));
}

// /proc's links are the kernel's: a descriptor of this process is the
// file already open, whatever its text says (a removed file's text ends in
// " (deleted)").
TEST(TrustedPath, TheKernelsLinksAreOpenedNotWalked) {
  const TempDir dir;
  writeFile(dir / "log.txt", "history\n");
  const int fd = ::open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ::unlink((dir / "log.txt").c_str());
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const TrustedPath where = walkTrusted(path, path, "cannot create");
  EXPECT_TRUE(where.object.valid());
  EXPECT_TRUE(where.object.isOwnFile());
  EXPECT_TRUE(S_ISREG(where.info.mode));
  EXPECT_TRUE(testing::entriesOf(dir.path()).empty());  // nothing made
  ::close(fd);
}

TEST(TrustedPath, NamesTheFirstMissingFolder) {
  const TempDir dir;
  fs::create_directory(dir / "a");
  try {
    walkTrusted(dir / "a/b/c/d.txt", "d.txt", "cannot create");
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.reason(),
              "cannot create: the folder " + dir / "a/b" + " does not exist");
    EXPECT_EQ(error.subject(), dir / "a/b");
    EXPECT_EQ(error.kind(), ErrorKind::kNotFound);
  }
}

}  // namespace
}  // namespace quorl
