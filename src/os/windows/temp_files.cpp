// Temporary files on Windows: Ctrl+C, Ctrl+Break, closing the console and
// shutting down reach the process as console control events, handled on a
// thread of their own. Outside a block the handler removes every temporary
// file and says so in one line before the process ends; inside one the
// event waits, as a blocked signal does, and is taken by takePending.
#include "os/temp_files.h"

#include <windows.h>

#include <atomic>
#include <cassert>
#include <csignal>
#include <mutex>
#include <string>

#include "os/process.h"
#include "os/posix/seam_access.h"
#include "os/posix/system_calls.h"

namespace quorl {
namespace {

constexpr int kMaxTemps = 32;

struct Slot {
  bool used = false;
  int dir = -1;
  std::string name;
};

std::mutex g_lock;  // guards the slots, the depth and the pending event
Slot g_slots[kMaxTemps];
int g_block_depth = 0;
int g_pending = 0;
std::atomic<bool> g_committed{false};

// Ctrl-C, Ctrl-Break, or the console closing, the user logging off or the
// machine shutting down.
int signalOf(DWORD event) {
  return event == CTRL_C_EVENT       ? SIGINT
         : event == CTRL_BREAK_EVENT ? SIGBREAK
                                     : SIGTERM;
}

// What a console event writes to standard output first.
std::string g_reset;

BOOL WINAPI onControl(DWORD event) {
  std::unique_lock<std::mutex> hold(g_lock);
  if (g_block_depth > 0) {
    if (g_pending == 0) g_pending = signalOf(event);
    return TRUE;  // taken; the run goes on and tells of it
  }
  for (Slot& slot : g_slots) {
    if (slot.used) systemCalls().unlinkAt(slot.dir, slot.name.c_str());
  }
  if (!g_reset.empty()) {
    DWORD reset_written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), g_reset.data(),
              static_cast<DWORD>(g_reset.size()), &reset_written, nullptr);
  }
  const std::string line =
      std::string("quorl-bulletin: stopped by ") + signalName(signalOf(event)) +
      (g_committed ? " after the new files were in place\r\n"
                   : "; the old files are kept\r\n");
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(),
            static_cast<DWORD>(line.size()), &written, nullptr);
  restoreConsole();
  ExitProcess(128 + static_cast<UINT>(signalOf(event)));
}

}  // namespace

void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(onControl, TRUE);
}

void markCommitted() { g_committed = true; }

void resetTerminalOnStop(const char* bytes) {
  const std::lock_guard<std::mutex> hold(g_lock);
  g_reset = std::string(bytes).substr(0, 31);
}

SignalBlock::SignalBlock() {
  const std::lock_guard<std::mutex> hold(g_lock);
  ++g_block_depth;
}

SignalBlock::~SignalBlock() {
  const std::lock_guard<std::mutex> hold(g_lock);
  --g_block_depth;
}

int SignalBlock::takePending() {
  const std::lock_guard<std::mutex> hold(g_lock);
  const int taken = g_pending;
  g_pending = 0;
  return taken;
}

bool SignalBlock::stopWhileBlocked() {
  const std::lock_guard<std::mutex> hold(g_lock);
  if (g_block_depth == 0) return false;
  if (g_pending == 0) g_pending = SIGTERM;
  return true;
}

bool SignalBlock::isPending() {
  const std::lock_guard<std::mutex> hold(g_lock);
  return g_pending != 0;
}

bool TempFile::take(const Folder& folder, const std::string& name) {
  const int dir = SeamAccess::of(folder);
  assert(!held() && !name.empty());
  const std::lock_guard<std::mutex> hold(g_lock);
  for (int i = 0; i < kMaxTemps; ++i) {
    Slot& slot = g_slots[i];
    if (slot.used) continue;
    slot = {true, dir, name};
    dir_ = dir;
    slot_ = i;
    name_ = name;
    return true;
  }
  return false;
}

void TempFile::release() {
  if (!held()) return;
  const std::lock_guard<std::mutex> hold(g_lock);
  g_slots[slot_] = Slot{};
  slot_ = -1;
  name_.clear();
}

}  // namespace quorl
