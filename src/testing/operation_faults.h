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
  bool failed_ = false;
  ScopedFaultHook hook_;
};

}  // namespace quorl::testing

#endif  // QUORL_TESTING_OPERATION_FAULTS_H_
