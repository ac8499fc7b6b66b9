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
#include "window/BaseWindow.h"

class UpdaterWindow : public IUpdateProgress, public BaseWindow<UpdaterWindow> {
 public:
  UpdaterWindow(HINSTANCE instance, Text firmName, CancelGate& gate);

  // Makes and shows the window; throws PlatformError when it cannot.
  void Create();
  // Starts `work` on a thread of its own (on this one, to its end, when no
  // thread can be made); the program's message loop runs while Running().
  void StartRun(std::function<UpdateOutcome()> work);
  // Until the run's end has reached the window.
  bool Running() const { return running_; }
  // The window's dialog keys (Tab, Space, Esc) for the message loop: true
  // when the message has been handled and is not to be dispatched again.
  bool HandleDialogMessage(MSG& msg) { return IsDialogMessageW(hwnd_, &msg); }
  // Waits for the run's thread to end; how the run ended. The window is
  // still up.
  const UpdateOutcome& EndRun();

  // IUpdateProgress, from the run's thread.
  void Step(UpdateStep step) override;
  void Progress(std::uint64_t done, std::optional<std::uint64_t> total) override;

 private:
  static DWORD WINAPI RunThread(void* self);
  LRESULT WindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND AddControl(const wchar_t* windowClass, const Text& text, DWORD style, const Place& place, HFONT font,
                  int id = 0);
  void ShowStep(UpdateStep step);
  void ShowProgress();
  void CancelRun();

  Text firmName_;
  CancelGate& gate_;
  HWND firm_ = nullptr, step_ = nullptr, bar_ = nullptr, bytes_ = nullptr, cancel_ = nullptr;
  Font font_, firmFont_;
  bool marquee_ = false;
  std::atomic<std::uint64_t> done_{0}, total_{0};
  std::atomic<bool> totalKnown_{false}, progressPosted_{false};
  KernelHandle thread_;
  bool running_ = false;
  std::function<UpdateOutcome()> work_;
  UpdateOutcome outcome_;
};
