#pragma once
// What the process itself offers: its end and its program file, the clock
// the random generator is seeded from, and the mutex that marks a running
// copy.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"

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
