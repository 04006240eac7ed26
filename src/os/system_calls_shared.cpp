// What the seam is the same for on every system: the calls in use, and
// the names of the cleanup signals.
#include <csignal>

#include "os/system_calls.h"

namespace quorl {
namespace {
SystemCalls g_system_calls;
SystemCalls* g_calls = &g_system_calls;
}  // namespace

SystemCalls& systemCalls() { return *g_calls; }

ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls) : previous_(g_calls) {
  g_calls = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls() { g_calls = previous_; }

const char* signalName(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
#ifdef SIGXFSZ
    case SIGXFSZ:
      return "SIGXFSZ";
#endif
    default:
      return "a signal";
  }
}

}  // namespace quorl
