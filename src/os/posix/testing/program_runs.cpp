// The parts of the test helpers that run the built program through the
// shell, as operators and their schedulers do: POSIX only.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/test_support.h"

namespace quorl::testing {

// Shell text that checks every 0.05 seconds for an entry of the current folder whose name starts
// with ".mono", then runs `action`; after 200 failed tries, about ten seconds, the script exits
// 90.
std::string waitForTempFileThen(const std::string& action) {
  return "n=0\n"
         "until ls -a | grep -q '^\\.mono'; do\n"
         "  n=$((n+1)); [ $n -gt 200 ] && exit 90; sleep 0.05\n"
         "done\n" +
         action + "\n";
}

// Built once per process: a copy of the program in a folder every user may enter and read, or,
// when an emulator is set, a wrapper script any user may run that execs the copy under it.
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

// Runs the program from `dir` with stdin from /dev/null, capturing stdout and stderr in scratch
// files; an empty `program` means QUORL_BULLETIN_PROGRAM, and `args` and `shell_prefix` are pasted
// in as shell text.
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
  // The shell's convention: the exit code, or 128 plus the signal number (SIGKILL, 9, gives 137).
  int status = -1;
  if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
  return {status, readFile(out), readFile(err)};
}

// The script first enters `dir`, exiting 99 if it cannot, and sees the program's path as $PROGRAM.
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
