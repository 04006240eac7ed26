// The one way a test fails or interleaves this layer's operations. Every
// operation that reaches the system is named, in the program's words, and
// asks the hook in force before it is made; the hook may do something
// first (swap a folder for a link, hold a lock, stop the run) and may fail
// the operation with a kind instead of making it. The names:
//   "open", "close", "look" (a file's kind, owner, size and identity),
//   "follow" (a link's text), "read", "write", "flush", "wait" (for a slow
//   reader), "lock", "link", "rename", "exchange", "remove", "owner",
//   "permissions", "times", "access" (whether the run may create files),
//   "list", "acl", "resolve" (a path with its links followed), "folder"
//   (the current folder), "account", "random".
// The same names on every system.
#ifndef QUORL_OS_FAULTS_H_
#define QUORL_OS_FAULTS_H_

#include <functional>
#include <optional>
#include <string_view>

#include "os/file_error.h"

namespace quorl {

using FaultHook =
    std::function<std::optional<ErrorKind>(std::string_view operation)>;

// Makes `hook` asked before every operation for the object's lifetime; for
// tests. Hooks do not nest: the one before comes back at the end.
class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(FaultHook hook);
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
  ~ScopedFaultHook();

 private:
  FaultHook previous_;
};

// What the gate admitted the operation being made for: "believe", "read",
// "write", "lock", "game" (the game's folder) or "judge" (the gate's own
// look at a folder above); "" for an operation that no gate admitted. For
// a hook that checks every open was judged.
std::string_view admittedFor();

// Asks the hook in force about `operation`: the kind to fail it with, or
// nothing; for this layer's implementations.
std::optional<ErrorKind> askFaultHook(std::string_view operation);

}  // namespace quorl

#endif  // QUORL_OS_FAULTS_H_
