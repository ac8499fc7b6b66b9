#pragma once
#include <windows.h>

#include <chrono>

// One limit over the whole request: resolving, connecting, sending, the head
// and the body.
class Deadline {
  using Clock = std::chrono::steady_clock;

 public:
  explicit Deadline(int milliseconds) : end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}
  // What is left, at least 1 ms: a step that starts is given a chance.
  DWORD Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 1;
  }
  bool Passed() const { return Clock::now() >= end_; }

 private:
  Clock::time_point end_;
};
