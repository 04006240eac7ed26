/*
 * Backs the tests' file-system checks and game data. TempDir gives each test a private scratch
 * folder that is removed with it; readFile and writeFile move raw bytes; the listings build on one
 * another, strayEntries on entriesOf and treeOf on snapshot, and each leaves out the lock file
 * kLockFileName. makeGame writes a game folder from configFor, threePlayers and the old bulletins,
 * and throwsFileError checks a failing step's error by file and reason.
 */
#include "testing/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "os/file_error.h"

namespace quorl::testing {

TempDir::TempDir() {
  // A fresh folder of an unpredictable name, made by this object alone.
  std::random_device random;
  // Up to 100 random names are tried; create_directory returns false for a name that already
  // exists or on error, so a clash just draws again, and only after 100 misses does construction
  // throw.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("quorl-test-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) {
      // The folder is narrowed to its owner; an error here is not checked.
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   error);
      path_ = path.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  // Joins with "/", so dir / "web/s.json" reaches into a subfolder.
  return path_ + "/" + std::string(name);
}

CurrentDir::CurrentDir(const std::string& dir)
    : previous_(std::filesystem::current_path().string()) {
  // previous_ is captured in the initializer list before this change, so the destructor can return
  // to it.
  std::filesystem::current_path(dir);
}

CurrentDir::~CurrentDir() { std::filesystem::current_path(previous_); }

std::set<std::string> entriesOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != kLockFileName) names.insert(name);
  }
  return names;
}

std::set<std::string> strayEntries(const std::string& dir,
                                   const std::set<std::string>& expected) {
  std::set<std::string> stray;
  for (const std::string& name : entriesOf(dir)) {
    if (expected.count(name) == 0) stray.insert(name);
  }
  return stray;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  // Recursive, so files in subfolders come as paths such as web/s.json; a link is reported by its
  // target rather than followed, and a lock file is skipped at any depth.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name =
        std::filesystem::relative(entry.path(), dir).string();
    if (entry.path().filename() == kLockFileName) continue;
    if (entry.is_symlink()) {
      files[name] = "-> " + std::filesystem::read_symlink(entry).string();
    } else if (entry.is_directory()) {
      files[name] = "(folder)";
    } else {
      files[name] = readFile(entry.path().string());
    }
  }
  return files;
}

std::set<std::string> treeOf(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : snapshot(dir)) names.insert(name);
  return names;
}

std::string sp(std::size_t n) { return std::string(n, ' '); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // Copies every byte; a file that cannot be opened yields "" rather than an error, which is how a
  // missing output compares unequal.
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  // trunc replaces the whole content; write failures are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status makes a dangling link count as existing, and the error overload turns a failed
  // lookup into false rather than an exception.
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}

std::string playerRecord(std::string_view name,
                         const std::array<std::int32_t, 10>& counters) {
  // Layout: 30 filler bytes, the name padded or cut to 30, 10 more filler, then ten 4-byte
  // counters, 30 + 30 + 10 + 40 = 110 bytes.
  std::string record(30, 'F');
  std::string padded(name);
  padded.resize(30, ' ');
  record += padded;
  record += "TTTTTTTTTT";
  for (std::int32_t counter : counters) {
    // Made unsigned so the shifts are defined for negatives: -250 becomes 0xFFFFFF06, written low
    // byte first as 06 FF FF FF.
    const auto value = static_cast<std::uint32_t>(counter);
    for (int shift = 0; shift < 32; shift += 8) {
      record += static_cast<char>((value >> shift) & 0xff);
    }
  }
  return record;
}

std::string configFor(std::string_view monochrome, std::string_view colour) {
  std::string text;
  for (int item = 1; item <= 12; ++item) {
    text += "setting " + std::to_string(item) + "\r\n";
  }
  text += std::string(monochrome) + "\r\n" + std::string(colour) + "\r\n";
  return text;
}

std::string threePlayers() {
  // Counter lists shorter than 10 are zero-filled, so Ann's last eight counters are 0.
  return playerRecord("Ann", {500, 3}) + playerRecord("Bob", {-250, 7}) +
         playerRecord("Cy", {12'345'678});
}

void makeGame(const std::string& dir, std::string_view mono,
              std::string_view colour) {
  writeFile(dir + "/quorl.cnf", configFor(mono, colour));
  writeFile(dir + "/player.dat", threePlayers());
  writeFile(dir + "/mono.txt", kOldMono);
  writeFile(dir + "/colour.ans", kOldColour);
}

::testing::AssertionResult throwsFileError(const std::function<void()>& step,
                                           const std::string& file,
                                           const std::string& reason_part) {
  try {
    // An exception other than FileError is not caught and reaches the test.
    step();
  } catch (const FileError& error) {
    // The file must match exactly; the reason need only contain reason_part.
    if (error.file() == file &&
        error.reason().find(reason_part) != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "threw \"" << error.what() << "\", not a FileError naming "
           << file << " for \"" << reason_part << "\"";
  }
  return ::testing::AssertionFailure() << "no error";
}

}  // namespace quorl::testing
