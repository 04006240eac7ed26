#include "testing/test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "os/file_error.h"

namespace quorl::testing {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorl-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

CurrentDir::CurrentDir(const std::string& dir)
    : previous_(std::filesystem::current_path().string()) {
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

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name =
        std::filesystem::relative(entry.path(), dir).string();
    if (entry.path().filename() == kLockFileName) continue;
    if (entry.is_symlink()) {
      files[name] = "-> " + std::filesystem::read_symlink(entry).string();
    } else if (entry.is_directory()) {
      files[name] = "(folder)";
    } else {
      files[name] = readFile(entry.path());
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
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(
      std::filesystem::symlink_status(path, ignored));
}

std::string playerRecord(std::string_view name,
                         const std::array<std::int32_t, 10>& counters) {
  std::string record(30, 'F');
  std::string padded(name);
  padded.resize(30, ' ');
  record += padded;
  record += "TTTTTTTTTT";
  for (std::int32_t counter : counters) {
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

std::string waitForTempFileThen(const std::string& action) {
  return "n=0\n"
         "until ls -a | grep -q '^\\.mono'; do\n"
         "  n=$((n+1)); [ $n -gt 200 ] && exit 90; sleep 0.05\n"
         "done\n" +
         action + "\n";
}

::testing::AssertionResult throwsFileError(const std::function<void()>& step,
                                           const std::string& file,
                                           const std::string& reason_part) {
  try {
    step();
  } catch (const FileError& error) {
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

const std::string& programForEveryUser() {
  static const TempDir folder;
  static const std::string program = [] {
    std::filesystem::permissions(folder.path(),
                                 std::filesystem::perms::owner_all |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_exec);
    const std::string binary = folder / "quorl-bulletin";
    std::filesystem::copy_file(QUORL_BULLETIN_BINARY, binary);
    if (std::string(QUORL_EMULATOR).empty()) return binary;
    const std::string script = folder / "quorl-bulletin-emulated";
    writeFile(script, std::string("#!/bin/sh\nexec ") + QUORL_EMULATOR + " '" +
                          binary + "' \"$@\"\n");
    std::filesystem::permissions(script,
                                 std::filesystem::perms::all &
                                     ~std::filesystem::perms::group_write &
                                     ~std::filesystem::perms::others_write);
    return script;
  }();
  return program;
}

RunResult runProgram(const std::string& dir, const std::string& args,
                     const std::string& shell_prefix,
                     const std::string& program) {
  const TempDir streams;
  const std::string out = streams / "stdout";
  const std::string err = streams / "stderr";
  const std::string command =
      "cd '" + dir + "' && " + shell_prefix + " '" +
      (program.empty() ? std::string(QUORL_BULLETIN_PROGRAM) : program) + "' " +
      args + " >'" + out + "' 2>'" + err + "' </dev/null";
  const int raw = std::system(command.c_str());
  int status = -1;
  if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
  return {status, readFile(out), readFile(err)};
}

int runScript(const std::string& dir, const std::string& script) {
  const TempDir scratch;
  writeFile(scratch / "script", "cd '" + dir + "' || exit 99\n" + script);
  const std::string command = std::string("PROGRAM='") +
                              QUORL_BULLETIN_PROGRAM + "' /bin/sh '" +
                              (scratch / "script") + "' </dev/null";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace quorl::testing
