// What the seam is the same for on every system: the calls in use, the
// fault hook, and the notice of a wait for a file in use.
#include <cerrno>
#include <utility>

#include "os/faults.h"
#include "os/folder.h"
#include "os/posix/system_calls.h"

namespace quorl {
namespace {
SystemCalls g_system_calls;
SystemCalls* g_calls = &g_system_calls;
std::function<void()> g_in_use_notice;
FaultHook g_fault_hook;
thread_local const char* g_admitted = "";
}  // namespace

Admission::Admission(const char* purpose) : previous_(g_admitted) {
  g_admitted = purpose;
}

Admission::~Admission() { g_admitted = previous_; }

std::string_view admittedFor() { return g_admitted; }

const char* purposeName(Purpose purpose) {
  switch (purpose) {
    case Purpose::kBelieve:
      return "believe";
    case Purpose::kRead:
      return "read";
    case Purpose::kWrite:
      return "write";
  }
  return "";
}

ScopedFaultHook::ScopedFaultHook(FaultHook hook)
    : previous_(std::move(g_fault_hook)) {
  g_fault_hook = std::move(hook);
}

ScopedFaultHook::~ScopedFaultHook() { g_fault_hook = std::move(previous_); }

std::optional<ErrorKind> askFaultHook(std::string_view operation) {
  if (!g_fault_hook) return std::nullopt;
  return g_fault_hook(operation);
}

bool SystemCalls::faulted(const char* operation) {
  const std::optional<ErrorKind> kind = askFaultHook(operation);
  if (!kind) return false;
  errno = systemErrorOfKind(*kind);
  return true;
}

SystemCalls& systemCalls() { return *g_calls; }

void closeDescriptor(int fd) { g_calls->close(fd); }

ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls) : previous_(g_calls) {
  g_calls = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls() { g_calls = previous_; }

void setInUseNotice(std::function<void()> notice) {
  g_in_use_notice = std::move(notice);
}

void noticeInUse() {
  if (g_in_use_notice) g_in_use_notice();
}

}  // namespace quorl
