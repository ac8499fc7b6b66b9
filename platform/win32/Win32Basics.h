#pragma once
// The small Win32 adapters of the entry: message displays, the application
// object, the clock and the single-instance mutex.
#include <windows.h>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"

std::wstring ToWide(const Text& text);
Text FromWide(const std::wstring& text);
// The system's own words for an error code, as FormatMessage gives them.
Text SystemErrorText(DWORD code);

class Win32Messages : public IMessages {
 public:
  void CaptionedBox(const Text& text, const Text& caption) override;
  void ShowMessage(const Text& text) override;
  void ErrorBox(const Text& text) override;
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

class Win32SingleInstance : public ISingleInstance {
 public:
  bool AnotherCopyRuns() override;
};
