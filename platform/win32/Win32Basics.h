#pragma once
// The small Win32 adapters of the entry: message displays, the application
// object, the clock and the single-instance mutex.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"
#include "platform/win32/Win32Errors.h"


class Win32Messages : public IMessages {
 public:
  explicit Win32Messages(Text applicationTitle) : title_(std::move(applicationTitle)) {}
  void CaptionedBox(const Text& text, const Text& caption) override;
  void ShowMessage(const Text& text) override;
  void ErrorBox(const Text& text) override;

 private:
  Text title_;
};

class Win32Application : public IApplication {
 public:
  void Terminate() override;
  bool Terminated() const override { return terminated_; }
  Text ProgramFilePath() const override;

 private:
  bool terminated_ = false;
};

class Win32Clock : public IClock {
 public:
  std::uint32_t SeedValue() override;
};

// A named mutex, not initially owned, without security attributes.
class Win32SingleInstance : public ISingleInstance {
 public:
  explicit Win32SingleInstance(std::string name) : name_(std::move(name)) {}
  bool AnotherCopyRuns() override;

 private:
  std::string name_;
};

// A DLL of the system folder, loaded at the first call that needs it rather
// than at start; never from the program's own folder. Null when it cannot be
// loaded (GetLastError tells why).
HMODULE LoadSystemLibrary(const wchar_t* file);
