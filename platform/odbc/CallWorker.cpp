#include "platform/odbc/CallWorker.h"

#include <utility>

#include "platform/Errors.h"

#ifdef _WIN32
#include <windows.h>

// The thread model of the Windows build has no std::thread: an event and
// a thread of the system's.
struct CallWorker::Job {
  explicit Job(std::function<void()> c) : call(std::move(c)), done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Job() {
    if (done) CloseHandle(done);
  }
  std::function<void()> call;
  HANDLE done;
  std::shared_ptr<Job> self;  // the thread's share, dropped when it ends
};

namespace {

DWORD WINAPI RunCall(void* context) {
  auto* job = static_cast<CallWorker::Job*>(context);
  job->call();
  job->call = nullptr;  // before the end is told, as in the other build
  std::shared_ptr<CallWorker::Job> last = std::move(job->self);
  SetEvent(job->done);
  return 0;
}

}  // namespace

CallWorker::CallWorker(std::function<void()> call) : job_(std::make_shared<Job>(std::move(call))) {
  if (!job_->done) throw DatabaseError("The database call could not be started: no event could be made");
  job_->self = job_;
  HANDLE thread = CreateThread(nullptr, 0, &RunCall, job_.get(), 0, nullptr);
  if (!thread) {
    job_->self.reset();
    throw DatabaseError("The database call could not be started: no thread could be made");
  }
  CloseHandle(thread);
}

bool CallWorker::Wait(long milliseconds) {
  return WaitForSingleObject(job_->done, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)) ==
         WAIT_OBJECT_0;
}

#else
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CallWorker::Job {
  explicit Job(std::function<void()> c) : call(std::move(c)) {}
  std::function<void()> call;
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

CallWorker::CallWorker(std::function<void()> call) : job_(std::make_shared<Job>(std::move(call))) {
  try {
    std::thread([job = job_] {
      job->call();
      // What the call holds goes before its end is told, on this thread:
      // once Wait says it ended, the caller is the only owner, and frees it
      // on its own thread in its own order.
      job->call = nullptr;
      std::lock_guard<std::mutex> lock(job->mutex);
      job->done = true;
      job->changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    throw DatabaseError("The database call could not be started: no thread could be made");
  }
}

bool CallWorker::Wait(long milliseconds) {
  std::unique_lock<std::mutex> lock(job_->mutex);
  return job_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                                [this] { return job_->done; });
}

#endif

// A call still under way keeps its job through its own share.
CallWorker::~CallWorker() = default;
