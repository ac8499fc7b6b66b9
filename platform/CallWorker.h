#pragma once
// A call that may block past its limit (a request, a database call), on a
// worker thread: the caller waits for it only as long as it is willing to
// and then gives it up. What the call uses must be its own (held by
// shared_ptr or by value), since the worker may outlive the caller's wait.
// The worker lets go of `call` (and all it holds) before the call counts as
// ended.
//
// Calls come one at a time, so one worker serves them all: it is made at the
// first call and waits for the next one after each, since a thread start and
// its stack cost more than the call under Wine. A call given up takes its
// worker with it (the worker still owns what the call holds, and ends when
// the call does); the next call gets a new one. A waiting worker never holds
// the process's exit. Built on std::thread natively (platform/CallWorker.cpp)
// and on the system's threads for Windows (platform/win32/Win32CallWorker.cpp).
#include <functional>
#include <memory>

class CallWorker {
 public:
  // Hands `call` to the waiting worker, or to a new one; throws
  // PlatformError when no thread can be made. `call` must not throw.
  explicit CallWorker(std::function<void()> call);
  // A call that has ended gives its worker back for the next one; one still
  // under way is given up with its worker.
  ~CallWorker();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  // True once the call has ended, waiting for it at most `milliseconds`.
  bool Wait(long milliseconds);

  struct Thread;

 private:
  std::shared_ptr<Thread> thread_;
};
