// Temporary files that a cleanup signal (SIGINT, SIGTERM, SIGHUP, SIGXFSZ)
// removes before the process ends, so that an interrupted run leaves no
// half-made file behind. Each is a name in a folder held open by
// descriptor; the signal handler removes it with unlinkat, which is safe
// to call there.
#ifndef QUORL_OS_TEMP_FILES_H_
#define QUORL_OS_TEMP_FILES_H_

#include <string>

#include "os/folder.h"


namespace quorl {

// Returns the name of a cleanup signal as the system's users know it, such
// as "SIGTERM", or "Ctrl-C" on Windows ("a signal" for any other).
const char* signalName(int signal_number);

// Installs the cleanup handler once, for each cleanup signal not ignored at
// start (a run under nohup keeps ignoring SIGHUP).
void installCleanupHandlers();

// From now on, a cleanup signal says that the new files are in place,
// rather than that the old files are kept. Its handler says one of the two
// in one line on standard error before the process ends.
void markCommitted();

// From now on, a cleanup signal first writes `bytes` (at most 31 of them,
// such as the sequence that resets a terminal's colours) to standard
// output, so that a run stopped on a terminal leaves it as it was.
void resetTerminalOnStop(const char* bytes);

// Blocks the cleanup signals for its lifetime; blocks may nest.
class SignalBlock {
 public:
  SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;
  ~SignalBlock();

  // Takes a cleanup signal that arrived while blocked, so that it is not
  // delivered on unblocking. Returns it, or 0 when none is pending.
  static int takePending();
  // True when a cleanup signal arrived while blocked, leaving it pending:
  // for a wait that should end early on one (Ctrl-C on Windows).
  static bool isPending();
  // Makes a stop arrive as the system delivers one (SIGTERM; on Windows the
  // console closing) while the signals are blocked, so that it stays
  // pending; returns false, sending nothing, when they are not. For tests.
  static bool stopWhileBlocked();
};

// A name that the cleanup handler removes until it is released. The object
// must not move while it holds a name.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { remove(); }

  bool held() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

  // Holds `name` in the folder `dir`, which the caller is about to create.
  // Requires the cleanup signals to be blocked and nothing held yet.
  // Returns false when too many names are held at once.
  bool take(const Folder& dir, const std::string& name);

  // Forgets the name and leaves the file as it is: it was renamed away, or
  // it must stay.
  void release();

  // Removes the file and forgets the name.
  void remove();

 private:
  int dir_ = -1;
  int slot_ = -1;
  std::string name_;
};

}  // namespace quorl

#endif  // QUORL_OS_TEMP_FILES_H_
