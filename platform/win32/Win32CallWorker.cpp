// The call worker of the Windows build, whose thread model has no
// std::thread: two events, a critical section and a thread of the system's.
#include <windows.h>

#include <functional>
#include <memory>
#include <utility>

#include "platform/CallWorker.h"
#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

namespace {

constexpr const char* kNoThread = "No thread could be made for the call";

using Event = KernelHandle;

Event NewEvent(bool manualReset) {
  Event event(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr));
  if (!event) throw LastWin32Error("CreateEventW", kNoThread);
  return event;
}

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  CRITICAL_SECTION* Get() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

// Entered for the life of the object.
class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : section_(section) { EnterCriticalSection(section_.Get()); }
  ~ScopedLock() { LeaveCriticalSection(section_.Get()); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& section_;
};

}  // namespace

struct CallWorker::Thread {
  Thread() : handed(NewEvent(false)), ended(NewEvent(true)) {}

  CriticalSection lock;
  Event handed;  // a call (or the stop) is there
  Event ended;   // the call handed last has ended
  std::function<void()> call;
  bool givenUp = false;          // ends after its call
  bool stop = false;             // ends now, without a call
  std::shared_ptr<Thread> self;  // the thread's share, dropped when it ends

  // Under `lock`: the call ended, with what it held let go already.
  bool HasEnded() const { return WaitForSingleObject(ended.Get(), 0) == WAIT_OBJECT_0; }
};

namespace {

using Thread = CallWorker::Thread;

DWORD WINAPI Serve(void* context) {
  auto* thread = static_cast<Thread*>(context);
  for (;;) {
    WaitForSingleObject(thread->handed.Get(), INFINITE);
    std::function<void()> call;
    bool stop = false;
    {
      ScopedLock hold(thread->lock);
      call = std::move(thread->call);
      thread->call = nullptr;
      stop = thread->stop;
    }
    if (!call) {
      if (stop) break;
      continue;
    }
    call();
    call = nullptr;  // what it holds goes before the end is told
    bool givenUp = false;
    {
      ScopedLock hold(thread->lock);
      givenUp = thread->givenUp;
      SetEvent(thread->ended.Get());
    }
    if (givenUp) break;
  }
  std::shared_ptr<Thread> last = std::move(thread->self);
  return 0;
}

std::shared_ptr<Thread> NewThread() {
  auto thread = std::make_shared<Thread>();
  thread->self = thread;
  const KernelHandle handle(CreateThread(nullptr, 0, &Serve, thread.get(), 0, nullptr));
  if (!handle) {
    PlatformError error = LastWin32Error("CreateThread", kNoThread);
    thread->self.reset();
    throw error;
  }
  return thread;
}

void Stop(const std::shared_ptr<Thread>& thread) {
  {
    ScopedLock hold(thread->lock);
    thread->stop = true;
  }
  SetEvent(thread->handed.Get());
}

// The waiting worker, kept alive by its own share; the process's end takes
// it with it, and nothing at exit waits for it.
void* volatile waiting = nullptr;

std::shared_ptr<Thread> TakeSpare() {
  auto* thread = static_cast<Thread*>(InterlockedExchangePointer(const_cast<void**>(&waiting), nullptr));
  return thread ? thread->self : nullptr;
}

// False when another worker waits already.
bool KeepSpare(const std::shared_ptr<Thread>& thread) {
  return InterlockedCompareExchangePointer(const_cast<void**>(&waiting), thread.get(), nullptr) == nullptr;
}

}  // namespace

CallWorker::CallWorker(std::function<void()> call) : thread_(TakeSpare()) {
  if (!thread_) thread_ = NewThread();
  {
    ScopedLock hold(thread_->lock);
    ResetEvent(thread_->ended.Get());
    thread_->call = std::move(call);
  }
  SetEvent(thread_->handed.Get());
}

CallWorker::~CallWorker() {
  bool ended = false;
  {
    ScopedLock hold(thread_->lock);
    ended = thread_->HasEnded();
    // A worker given up is kept by its own share until its call ends.
    if (!ended) thread_->givenUp = true;
  }
  // Of two calls at once only one worker is kept.
  if (ended && !KeepSpare(thread_)) Stop(thread_);
}

bool CallWorker::Wait(long milliseconds) {
  return WaitForSingleObject(thread_->ended.Get(), milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)) ==
         WAIT_OBJECT_0;
}
