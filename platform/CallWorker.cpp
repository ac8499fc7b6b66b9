// The call worker of the native build, on std::thread (the Windows build's
// is platform/win32/Win32CallWorker.cpp).
#include "platform/CallWorker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Errors.h"

struct CallWorker::Thread {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> call;
  bool ended = false;    // the call handed last has ended
  bool givenUp = false;  // ends after its call, detached
  bool stop = false;     // ends now, without a call
  std::thread thread;
};

namespace {

constexpr const char* kNoThread = "No thread could be made for the call";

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

CallWorker::CallWorker(std::function<void()> call) : thread_(TakeSpare()) {
  if (!thread_) thread_ = NewThread();
  Hand(*thread_, std::move(call));
}

CallWorker::~CallWorker() {
  bool ended = false;
  {
    std::lock_guard<std::mutex> hold(thread_->mutex);
    ended = thread_->ended;
    if (!ended) MarkGivenUp(*thread_);
  }
  // A worker given up is kept by its own share until its call ends; of two
  // calls at once only one worker is kept.
  if (ended && !KeepSpare(thread_)) Stop(std::move(thread_));
}
