#pragma once
// The updater's window: the firm's name, the step under way, a progress bar
// with the bytes so far and in all (moving when the size is not known) and
// "İptal". The run works on a thread of its own and reports here; the window
// only shows and forwards.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/win32/Win32Handles.h"
#include "update/UpdateRun.h"

class UpdaterWindow : public IUpdateProgress {
 public:
  UpdaterWindow(HINSTANCE instance, Text firmName, CancelGate& gate);
  ~UpdaterWindow() override;
  UpdaterWindow(const UpdaterWindow&) = delete;
  UpdaterWindow& operator=(const UpdaterWindow&) = delete;

  // Makes and shows the window; throws PlatformError when it cannot.
  void Create();
  // Runs `work` on its own thread and the message loop until it has ended;
  // `finished` then runs on this thread, with the window still up.
  void Run(std::function<UpdateOutcome()> work, std::function<void(const UpdateOutcome&)> finished);
  HWND Handle() const { return hwnd_; }

  // IUpdateProgress, from the run's thread.
  void Step(UpdateStep step) override;
  void Progress(std::uint64_t done, std::optional<std::uint64_t> total) override;

 private:
  static DWORD WINAPI RunThread(void* self);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  int Scale(int at96) const { return MulDiv(at96, dpi_, 96); }
  HWND MakeControl(const wchar_t* windowClass, const Text& text, DWORD style, int x, int y, int w, int h, int id,
                   HFONT font);
  void ShowStep(UpdateStep step);
  void ShowProgress();
  void CancelRun();

  HINSTANCE instance_;
  Text firmName_;
  CancelGate& gate_;
  int dpi_ = 96;
  HWND hwnd_ = nullptr, firm_ = nullptr, step_ = nullptr, bar_ = nullptr, bytes_ = nullptr, cancel_ = nullptr;
  Font font_, firmFont_;
  bool marquee_ = false;
  std::atomic<int> shownStep_{-1};
  std::atomic<std::uint64_t> done_{0}, total_{0};
  std::atomic<bool> totalKnown_{false}, progressPosted_{false};
  HANDLE thread_ = nullptr;
  std::function<UpdateOutcome()> work_;
  UpdateOutcome outcome_;
};
