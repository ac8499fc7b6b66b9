#include "platform/CallWorker.h"

#include <utility>

#include "platform/Errors.h"

namespace {

constexpr const char* kNoThread = "No thread could be made for the call";

}  // namespace

#ifdef _WIN32
#include <windows.h>

// The thread model of the Windows build has no std::thread: events, a
// critical section and a thread of the system's.
struct CallWorker::Thread {
  Thread()
      : handed(CreateEventW(nullptr, FALSE, FALSE, nullptr)), ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&lock);
  }
  ~Thread() {
    DeleteCriticalSection(&lock);
    if (handed) CloseHandle(handed);
    if (ended) CloseHandle(ended);
  }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  CRITICAL_SECTION lock;
  HANDLE handed;  // a call (or the stop) is there
  HANDLE ended;   // the call handed last has ended
  std::function<void()> call;
  bool givenUp = false;  // ends after its call
  bool stop = false;     // ends now, without a call
  std::shared_ptr<Thread> self;  // the thread's share, dropped when it ends

  // Under `lock`: the call ended, with what it held let go already.
  bool HasEnded() const { return WaitForSingleObject(ended, 0) == WAIT_OBJECT_0; }
};

namespace {

using Thread = CallWorker::Thread;

DWORD WINAPI Serve(void* context) {
  auto* thread = static_cast<Thread*>(context);
  for (;;) {
    WaitForSingleObject(thread->handed, INFINITE);
    EnterCriticalSection(&thread->lock);
    std::function<void()> call = std::move(thread->call);
    thread->call = nullptr;
    const bool stop = thread->stop;
    LeaveCriticalSection(&thread->lock);
    if (!call) {
      if (stop) break;
      continue;
    }
    call();
    call = nullptr;  // before the end is told, as in the other build
    EnterCriticalSection(&thread->lock);
    const bool givenUp = thread->givenUp;
    SetEvent(thread->ended);
    LeaveCriticalSection(&thread->lock);
    if (givenUp) break;
  }
  std::shared_ptr<Thread> last = std::move(thread->self);
  return 0;
}

std::shared_ptr<Thread> NewThread() {
  auto thread = std::make_shared<Thread>();
  if (!thread->handed || !thread->ended) {
    throw PlatformError(std::string(kNoThread) + ": no event could be made", "CreateEventW", GetLastError());
  }
  thread->self = thread;
  HANDLE handle = CreateThread(nullptr, 0, &Serve, thread.get(), 0, nullptr);
  if (!handle) {
    const DWORD code = GetLastError();
    thread->self.reset();
    throw PlatformError(kNoThread, "CreateThread", code);
  }
  CloseHandle(handle);
  return thread;
}

void Hand(Thread& thread, std::function<void()> call) {
  EnterCriticalSection(&thread.lock);
  ResetEvent(thread.ended);
  thread.call = std::move(call);
  LeaveCriticalSection(&thread.lock);
  SetEvent(thread.handed);
}

// Under the thread's lock.
void MarkGivenUp(Thread& thread) { thread.givenUp = true; }

void Stop(std::shared_ptr<Thread> thread) {
  EnterCriticalSection(&thread->lock);
  thread->stop = true;
  LeaveCriticalSection(&thread->lock);
  SetEvent(thread->handed);
}

void Lock(Thread& thread) { EnterCriticalSection(&thread.lock); }
void Unlock(Thread& thread) { LeaveCriticalSection(&thread.lock); }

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

bool CallWorker::Wait(long milliseconds) {
  return WaitForSingleObject(thread_->ended, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)) ==
         WAIT_OBJECT_0;
}

#else
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

struct CallWorker::Thread {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> call;
  bool ended = false;    // the call handed last has ended
  bool givenUp = false;  // ends after its call, detached
  bool stop = false;     // ends now, without a call
  std::thread thread;

  bool HasEnded() const { return ended; }
};

namespace {

using Thread = CallWorker::Thread;

void Serve(const std::shared_ptr<Thread>& thread) {
  std::unique_lock<std::mutex> lock(thread->mutex);
  for (;;) {
    thread->changed.wait(lock, [&] { return thread->call || thread->stop; });
    if (!thread->call) return;
    std::function<void()> call = std::move(thread->call);
    thread->call = nullptr;
    lock.unlock();
    call();
    // What the call holds goes before its end is told, on this thread:
    // once Wait says it ended, the caller is the only owner, and frees it
    // on its own thread in its own order.
    call = nullptr;
    lock.lock();
    thread->ended = true;
    thread->changed.notify_all();
    if (thread->givenUp) return;
  }
}

std::shared_ptr<Thread> NewThread() {
  auto thread = std::make_shared<Thread>();
  try {
    // The thread's own share keeps its state while a given-up call runs on.
    thread->thread = std::thread([thread] { Serve(thread); });
  } catch (const std::system_error& error) {
    throw PlatformError(kNoThread, "std::thread", static_cast<unsigned long>(error.code().value()));
  }
  return thread;
}

void Hand(Thread& thread, std::function<void()> call) {
  std::lock_guard<std::mutex> lock(thread.mutex);
  thread.ended = false;
  thread.call = std::move(call);
  thread.changed.notify_all();
}

// Under the thread's lock. Nothing joins a worker given up: it ends when its
// call does, with the process at the latest.
void MarkGivenUp(Thread& thread) {
  thread.givenUp = true;
  thread.thread.detach();
}

void Stop(std::shared_ptr<Thread> thread) {
  {
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->stop = true;
    thread->changed.notify_all();
  }
  if (thread->thread.get_id() == std::this_thread::get_id()) {
    thread->thread.detach();
  } else {
    thread->thread.join();
  }
}

void Lock(Thread& thread) { thread.mutex.lock(); }
void Unlock(Thread& thread) { thread.mutex.unlock(); }

// The waiting worker; at exit it is stopped and joined (it waits for
// nothing but its next call).
struct Spare {
  ~Spare() {
    std::shared_ptr<Thread> last;
    {
      std::lock_guard<std::mutex> hold(lock);
      last = std::move(waiting);
    }
    if (last) Stop(std::move(last));
  }
  std::mutex lock;
  std::shared_ptr<Thread> waiting;
};

Spare& TheSpare() {
  static Spare spare;
  return spare;
}

std::shared_ptr<Thread> TakeSpare() {
  Spare& spare = TheSpare();
  std::lock_guard<std::mutex> hold(spare.lock);
  return std::move(spare.waiting);
}

bool KeepSpare(const std::shared_ptr<Thread>& thread) {
  Spare& spare = TheSpare();
  std::lock_guard<std::mutex> hold(spare.lock);
  if (spare.waiting) return false;
  spare.waiting = thread;
  return true;
}

}  // namespace

bool CallWorker::Wait(long milliseconds) {
  std::unique_lock<std::mutex> lock(thread_->mutex);
  return thread_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                                   [this] { return thread_->ended; });
}

#endif

CallWorker::CallWorker(std::function<void()> call) : thread_(TakeSpare()) {
  if (!thread_) thread_ = NewThread();
  Hand(*thread_, std::move(call));
}

CallWorker::~CallWorker() {
  Lock(*thread_);
  const bool ended = thread_->HasEnded();
  if (!ended) MarkGivenUp(*thread_);
  Unlock(*thread_);
  // A worker given up is kept by its own share until its call ends; of two
  // calls at once only one worker is kept.
  if (ended && !KeepSpare(thread_)) Stop(std::move(thread_));
}
