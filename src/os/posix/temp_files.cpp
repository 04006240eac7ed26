#include "os/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <csignal>
#include <cstring>

#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"

namespace quorl {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// Only ever changed with the cleanup signals blocked.
struct Slot {
  volatile sig_atomic_t used;
  int dir;
  char name[NAME_MAX + 1];
};
constexpr int kMaxTemps = 32;
Slot g_slots[kMaxTemps] = {};

volatile sig_atomic_t g_committed = 0;

// What a cleanup signal writes to standard output first; set before any
// signal is handled.
char g_reset[32] = "";

// Appends `text` to `line` at `used`, within `size`; safe in a handler.
void append(char* line, std::size_t size, std::size_t& used, const char* text) {
  for (; *text != '\0' && used + 1 < size; ++text) line[used++] = *text;
}

extern "C" void removeTempsAndDie(int signal_number) {
  for (Slot& slot : g_slots) {
    if (slot.used != 0) ::unlinkat(slot.dir, slot.name, 0);
  }
  if (g_reset[0] != '\0') {
    ssize_t ignored = ::write(STDOUT_FILENO, g_reset, std::strlen(g_reset));
    (void)ignored;
  }
  // One line for the log, with nothing but calls safe in a handler.
  char line[160];
  std::size_t used = 0;
  append(line, sizeof line, used, "quorl-bulletin: stopped by ");
  append(line, sizeof line, used, signalName(signal_number));
  append(line, sizeof line, used,
         g_committed != 0 ? " after the new files were in place\n"
                          : "; the old files are kept\n");
  ssize_t ignored = ::write(STDERR_FILENO, line, used);
  (void)ignored;
  // The handler was reset to the default action on entry; the signal is
  // delivered again as soon as this returns.
  ::raise(signal_number);
}

sigset_t cleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kCleanupSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = removeTempsAndDie;
  action.sa_mask = cleanupSignalSet();
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int signal_number : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 &&
        old.sa_handler != SIG_IGN) {
      ::sigaction(signal_number, &action, nullptr);
    }
  }
}

void markCommitted() { g_committed = 1; }

void resetTerminalOnStop(const char* bytes) {
  const SignalBlock block;
  std::strncpy(g_reset, bytes, sizeof g_reset - 1);
}

namespace {
// The signal mask from before the outermost block, and how deep the blocks
// are nested. Changed only by the main thread.
sigset_t g_unblocked;
int g_block_depth = 0;
}  // namespace

SignalBlock::SignalBlock() {
  if (g_block_depth++ > 0) return;
  const sigset_t set = cleanupSignalSet();
  ::sigprocmask(SIG_BLOCK, &set, &g_unblocked);
}

SignalBlock::~SignalBlock() {
  if (--g_block_depth > 0) return;
  ::sigprocmask(SIG_SETMASK, &g_unblocked, nullptr);
}

int SignalBlock::takePending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return 0;
  int taken = 0;
  for (int signal_number : kCleanupSignals) {
    if (sigismember(&pending, signal_number) == 1) {
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal_number);
      const timespec now{0, 0};
      ::sigtimedwait(&one, nullptr, &now);
      if (taken == 0) taken = signal_number;
    }
  }
  return taken;
}

bool SignalBlock::stopWhileBlocked() {
  if (g_block_depth == 0) return false;
  ::raise(SIGTERM);
  return true;
}

bool SignalBlock::isPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  for (int signal_number : kCleanupSignals) {
    if (sigismember(&pending, signal_number) == 1) return true;
  }
  return false;
}

bool TempFile::take(const Folder& folder, const std::string& name) {
  const int dir = SeamAccess::of(folder);
  assert(!held() && !name.empty() && name.size() <= NAME_MAX);
  for (int i = 0; i < kMaxTemps; ++i) {
    Slot& slot = g_slots[i];
    if (slot.used != 0) continue;
    slot.dir = dir;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.used = 1;
    dir_ = dir;
    slot_ = i;
    name_ = name;
    return true;
  }
  return false;
}

void TempFile::release() {
  if (!held()) return;
  const SignalBlock block;
  g_slots[slot_].used = 0;
  slot_ = -1;
  name_.clear();
}

}  // namespace quorl
