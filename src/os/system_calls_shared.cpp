// What the seam is the same for on every system: the calls in use, and
// the notice of a wait for a file in use.
#include <utility>

#include "os/system_calls.h"

namespace quorl {
namespace {
SystemCalls g_system_calls;
SystemCalls* g_calls = &g_system_calls;
std::function<void()> g_in_use_notice;
}  // namespace

SystemCalls& systemCalls() { return *g_calls; }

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
