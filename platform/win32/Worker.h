#pragma once
// Work that may block past a limit, on a thread of its own: the caller waits
// for it only as long as it is willing to and then gives it up. What the
// work uses must be its own (held by shared_ptr or by value), since the
// thread may outlive the caller's wait.
#include <windows.h>

#include <functional>

// Runs `work` on a new thread and waits for it at most `milliseconds`.
// True when it ended in time; false when it still runs and is given up (it
// ends on its own, or with the process). Throws PlatformError when no
// thread can be made.
bool RunOnWorker(std::function<void()> work, DWORD milliseconds);
