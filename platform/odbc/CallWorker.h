#pragma once
// A driver call that may block past its limit, on a thread of its own: the
// caller waits for it only as long as it is willing to and then gives it
// up. What the call uses must be its own (held by shared_ptr or by value),
// since the thread may outlive the caller's wait. The thread lets go of
// `call` (and all it holds) before the call counts as ended.
#include <functional>
#include <memory>

class CallWorker {
 public:
  // Starts `call` on a new thread; throws DatabaseError when none can be made.
  explicit CallWorker(std::function<void()> call);
  ~CallWorker();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  // True once the call has ended, waiting for it at most `milliseconds`.
  bool Wait(long milliseconds);

  struct Job;

 private:
  std::shared_ptr<Job> job_;
};
