#include "bulletin/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "app/test_support.h"
#include "data/file_error.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

void replaceWith(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.write(bytes);
  file.close();
  file.commit();
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Returns the names in `dir` other than `expected`, such as leftover
// temporary files.
std::vector<std::string> strayEntries(
    const std::string& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> stray;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      stray.push_back(name);
    }
  }
  return stray;
}

TEST(OutputFile, ResultForEachStartingStateOfThePath) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;  // returns the path
    std::function<void(const TempDir&, const std::string&)> check;
    std::vector<std::string> entries;  // what the folder holds afterwards
  };
  const Case cases[] = {
      {"absent: created with 0666 less the umask",
       [](const TempDir& d) { return d / "b.txt"; },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(modeOf(path) & 07777, 0666 & ~currentUmask());
       },
       {"b.txt"}},
      {"regular 0640: replaced, mode kept",
       [](const TempDir& d) {
         writeFile(d / "b.txt", "old bulletin");
         ::chmod((d / "b.txt").c_str(), 0640);
         return d / "b.txt";
       },
       [](const TempDir&, const std::string& path) {
         EXPECT_EQ(readFile(path), "new");
         EXPECT_EQ(modeOf(path) & 07777, 0640u);
       },
       {"b.txt"}},
      {"symlink: the link stays, its target is replaced",
       [](const TempDir& d) {
         fs::create_directory(d / "real");
         writeFile(d / "real/b.txt", "old");
         fs::create_symlink("real/b.txt", d / "link");
         return d / "link";
       },
       [](const TempDir& d, const std::string&) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(readFile(d / "real/b.txt"), "new");
         EXPECT_TRUE(strayEntries(d / "real", {"b.txt"}).empty());
       },
       {"link", "real"}},
      {"dangling symlink: its target is created",
       [](const TempDir& d) {
         fs::create_symlink(d / "target.txt", d / "link");
         return d / "link";
       },
       [](const TempDir& d, const std::string&) {
         EXPECT_TRUE(fs::is_symlink(d / "link"));
         EXPECT_EQ(readFile(d / "target.txt"), "new");
       },
       {"link", "target.txt"}},
      {"/dev/null: written in place, stays a device",
       [](const TempDir&) { return std::string("/dev/null"); },
       [](const TempDir&, const std::string& path) {
         EXPECT_TRUE(S_ISCHR(modeOf(path)));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = c.set_up(dir);
    EXPECT_NO_THROW(replaceWith(path, "new"));
    c.check(dir, path);
    EXPECT_EQ(strayEntries(dir.path(), c.entries), std::vector<std::string>{});
  }
}

TEST(OutputFile, WritesAFifoInPlace) {
  const TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readFile(fifo); });
  EXPECT_NO_THROW(replaceWith(fifo, "through the pipe"));
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(strayEntries(dir.path(), {"pipe"}), std::vector<std::string>{});
}

TEST(OutputFile, FailuresLeaveTheOldFileAndNothingElse) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> set_up;
    const char* reason_part;
  };
  const Case cases[] = {
      {"folder",
       [](const TempDir& d) {
         fs::create_directory(d / "folder");
         return d / "folder";
       },
       "Is a directory"},
      {"trailing slash", [](const TempDir& d) { return d / "none/"; },
       "Is a directory"},
      {"missing parent folder",
       [](const TempDir& d) { return d / "none/b.txt"; },
       "No such file or directory"},
      {"parent is a file", [](const TempDir& d) { return d / "old.txt/b.txt"; },
       "Not a directory"},
      {"full disk", [](const TempDir&) { return std::string("/dev/full"); },
       "No space left on device"},
      {"name too long",
       [](const TempDir& d) { return d / std::string(100'000, 'x'); },
       "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    writeFile(dir / "old.txt", "old bulletin");
    const std::string path = c.set_up(dir);
    try {
      replaceWith(path, std::string(10'000, 'x'));
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), path);
      EXPECT_NE(error.reason().find(c.reason_part), std::string::npos)
          << error.reason();
    }
    EXPECT_EQ(readFile(dir / "old.txt"), "old bulletin");
    auto stray = strayEntries(dir.path(), {"old.txt", "folder"});
    EXPECT_EQ(stray, std::vector<std::string>{});
  }
}

TEST(OutputFile, UncommittedFileLeavesTheOldOneAndNoTemporary) {
  const TempDir dir;
  writeFile(dir / "b.txt", "old");
  {
    OutputFile file(dir / "b.txt");
    file.write("half a bullet");
    EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}).size(), 1u);  // the temporary
  }
  EXPECT_EQ(readFile(dir / "b.txt"), "old");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::vector<std::string>{});
}

TEST(OutputFile, TwoFilesForOnePathLeaveTheLastWhole) {
  const TempDir dir;
  OutputFile first(dir / "b.txt");
  OutputFile second(dir / "b.txt");
  first.write("monochrome");
  second.write("colour");
  first.close();
  second.close();
  first.commit();
  second.commit();
  EXPECT_EQ(readFile(dir / "b.txt"), "colour");
  EXPECT_EQ(strayEntries(dir.path(), {"b.txt"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorl
