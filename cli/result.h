// Errors as values: a command's outcome, or what failed and the exit status it calls for.
#pragma once

#include <string>
#include <utility>
#include <variant>

// The exit statuses (sysexits), as the README's table gives them.
namespace exit_status {
constexpr int kOk = 0;
constexpr int kFound = 1;         // check found problems
constexpr int kRefused = 3;       // sync found a side emptied, gone or older: nothing changed
constexpr int kUsage = 64;        // a usage error
constexpr int kDataError = 65;    // input that cannot be read as its format
constexpr int kNoInput = 66;      // a missing or unreadable list or input file
constexpr int kOsError = 71;      // the system refused what the program needs (out of memory)
constexpr int kUnavailable = 69;  // a module the command needs is missing or unusable
constexpr int kCantCreate = 73;   // an output file that cannot be created
constexpr int kIoError = 74;      // an I/O error while writing
constexpr int kLocked = 75;       // the list is held by a window program
}  // namespace exit_status

// What failed, as one line for standard error (without the "solberiantus: " prefix).
struct Failure {
  int status;
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: implicit, like std::expected
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Failure& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

struct Done {};
using Status = Result<Done>;  // nothing to give back but success or a failure

inline Failure UsageError(std::string message) {
  return Failure{exit_status::kUsage, std::move(message)};
}
