// Failing and interleaving the operations of the layer for the operating
// system by their names (os/faults.h), for tests on every system.
#ifndef QUORL_TESTING_OPERATION_FAULTS_H_
#define QUORL_TESTING_OPERATION_FAULTS_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/faults.h"

namespace quorl::testing {

// Counts every operation while it lives, and fails or runs an action
// before those it is told to. Only one lives at a time.
class OperationFaults {
 public:
  OperationFaults();
  OperationFaults(const OperationFaults&) = delete;
  OperationFaults& operator=(const OperationFaults&) = delete;

  // Fails the `nth` (1, 2, ...) operation named `operation` with `kind`.
  OperationFaults& fail(std::string operation, int nth,
                        ErrorKind kind = ErrorKind::kIo);
  // Fails every operation named `operation` with `kind`, as a system or a
  // file system that cannot do it would.
  OperationFaults& failAll(std::string operation, ErrorKind kind);
  // Runs `action` just before the `nth` operation named `operation`.
  OperationFaults& before(std::string operation, int nth,
                          std::function<void()> action);

  // How many operations named `operation` came so far.
  int count(std::string_view operation) const;
  // Every operation that came, with how many times.
  const std::map<std::string, int, std::less<>>& counts() const {
    return counts_;
  }
  // How many opens came for each purpose the gate admitted them for
  // (faults.h's admittedFor); "" counts those that no gate admitted.
  const std::map<std::string, int, std::less<>>& opensAdmittedFor() const {
    return opens_;
  }
  // True once a failure that fail() asked for was given.
  bool failed() const { return failed_; }

 private:
  struct Rule {
    std::string operation;
    int nth;  // 0: every one
    std::optional<ErrorKind> kind;
    std::function<void()> action;
  };
  std::optional<ErrorKind> ask(std::string_view operation);

  std::vector<Rule> rules_;
  std::map<std::string, int, std::less<>> counts_;
  std::map<std::string, int, std::less<>> opens_;
  bool failed_ = false;
  ScopedFaultHook hook_;
};

// One fault of a sweep: the `nth` operation named `operation` fails, or,
// with `stop`, a stop arrives just before it.
struct SweptFault {
  std::string operation;
  int nth;
  bool stop;
  // "rename 2 fails", "rename 2 stopped", for traces.
  std::string name() const;
  // Makes `faults` give this fault; `stopped` tells whether a stop was
  // sent (it is only while the stop signals are blocked).
  void arm(OperationFaults& faults, bool& stopped) const;
};

// Every fault of a sweep over the operations of `counts` (as counts()
// gives them for a run without faults): each operation fails at each of
// its calls, and a stop arrives before each rename and swap.
std::vector<SweptFault> sweepOf(
    const std::map<std::string, int, std::less<>>& counts);

}  // namespace quorl::testing

#endif  // QUORL_TESTING_OPERATION_FAULTS_H_
