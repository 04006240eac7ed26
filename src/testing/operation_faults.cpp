/*
 * Gives tests a fault hook, held in hook_ for as long as an OperationFaults lives, that counts
 * every named operation and answers each one from a list of rules. fail, failAll and before only
 * append rules; ask, run by the hook at each operation, bumps that operation's count, runs every
 * matching action and returns the first matching failure. sweepOf turns the counts of a clean run
 * into one SweptFault per call, and arm turns each back into a rule on a fresh OperationFaults.
 */
#include "testing/operation_faults.h"

#include <utility>

#include "os/temp_files.h"

namespace quorl::testing {

// hook_ is the last member declared, so rules_ and the counts that ask reads exist before any
// operation can reach it.
OperationFaults::OperationFaults()
    : hook_([this](std::string_view operation) { return ask(operation); }) {}

OperationFaults& OperationFaults::fail(std::string operation, int nth,
                                       ErrorKind kind) {
  rules_.push_back({std::move(operation), nth, kind, nullptr});
  return *this;
}

OperationFaults& OperationFaults::failAll(std::string operation,
                                          ErrorKind kind) {
  // nth 0 matches every call, and such a rule never sets failed_, so failed() reports only
  // failures asked for with a number.
  rules_.push_back({std::move(operation), 0, kind, nullptr});
  return *this;
}

OperationFaults& OperationFaults::before(std::string operation, int nth,
                                         std::function<void()> action) {
  rules_.push_back(
      {std::move(operation), nth, std::nullopt, std::move(action)});
  return *this;
}

int OperationFaults::count(std::string_view operation) const {
  const auto found = counts_.find(operation);
  return found == counts_.end() ? 0 : found->second;
}

std::optional<ErrorKind> OperationFaults::ask(std::string_view operation) {
  // Opens are also tallied by the purpose admittedFor gives, in addition to the general count
  // below.
  if (operation == "open") ++opens_[std::string(admittedFor())];
  auto found = counts_.find(operation);
  if (found == counts_.end()) {
    found = counts_.emplace(std::string(operation), 0).first;
  }
  // Counts start at 1: the first rename gets nth 1 and matches a rule from fail("rename", 1).
  const int nth = ++found->second;
  std::optional<ErrorKind> result;
  // Every matching action runs, but the first matching rule with a kind decides the result: with
  // failAll("link") added before fail("link", 2), the second link fails with the failAll kind, and
  // failed_ stays false.
  for (const Rule& rule : rules_) {
    if (rule.operation != operation || (rule.nth != 0 && rule.nth != nth)) {
      continue;
    }
    if (rule.action) rule.action();
    if (rule.kind && !result) {
      result = rule.kind;
      if (rule.nth != 0) failed_ = true;
    }
  }
  return result;
}

std::string SweptFault::name() const {
  return operation + " " + std::to_string(nth) + (stop ? " stopped" : " fails");
}

void SweptFault::arm(OperationFaults& faults, bool& stopped) const {
  // Reset first, so a fault without a stop leaves the caller's flag false.
  stopped = false;
  if (!stop) {
    faults.fail(operation, nth);
    return;
  }
  // The action keeps a reference to `stopped`, so the caller's bool must outlive `faults`.
  faults.before(operation, nth,
                [&stopped] { stopped = SignalBlock::stopWhileBlocked(); });
}

std::vector<SweptFault> sweepOf(
    const std::map<std::string, int, std::less<>>& counts) {
  std::vector<SweptFault> sweep;
  for (const auto& [operation, count] : counts) {
    // Only renames and swaps get a stop as well: counts of rename 3 and write 2 give 3 × 2 + 2 = 8
    // faults.
    const bool may_stop = operation == "rename" || operation == "exchange";
    for (int nth = 1; nth <= count; ++nth) {
      sweep.push_back({operation, nth, false});
      if (may_stop) sweep.push_back({operation, nth, true});
    }
  }
  return sweep;
}

}  // namespace quorl::testing
