/*
 * Hands the work to a new thread through a heap-allocated job and waits on the job's event, so a
 * caller whose wait runs out can return while the thread still uses the job.
 */
#include "platform/win32/Worker.h"

#include <utility>

#include "platform/win32/Win32Errors.h"

namespace {

// Shared by the caller and the thread; the last of the two frees it.
struct Job {
  std::function<void()> work;
  HANDLE done = nullptr;
  volatile LONG owners = 2;

  void Release() {
    if (InterlockedDecrement(&owners) == 0) {
      CloseHandle(done);
      delete this;
    }
  }
};

DWORD WINAPI RunJob(void* context) {
  Job* job = static_cast<Job*>(context);
  job->work();
  SetEvent(job->done);
  // Must come after SetEvent, since this call may close the event and free the job.
  job->Release();
  return 0;
}

}  // namespace

bool RunOnWorker(std::function<void()> work, DWORD milliseconds) {
  Job* job = new Job{std::move(work)};
  job->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!job->done) {
    const DWORD code = GetLastError();
    delete job;
    throw Win32Error("CreateEventW", code);
  }
  HANDLE thread = CreateThread(nullptr, 0, &RunJob, job, 0, nullptr);
  if (!thread) {
    const DWORD code = GetLastError();
    // No thread took the second share, so Release would only bring owners from 2 to 1 and free
    // nothing.
    CloseHandle(job->done);
    delete job;
    throw Win32Error("CreateThread", code);
  }
  CloseHandle(thread);
  const bool ended = WaitForSingleObject(job->done, milliseconds) == WAIT_OBJECT_0;
  job->Release();
  return ended;
}
