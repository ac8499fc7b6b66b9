#pragma once
// The application object: ending the program, and its file.
#include "base/Texts.h"

class IApplication {
 public:
  virtual ~IApplication() = default;
  // Tells the message loop to stop; the caller returns without going on.
  virtual void Terminate() = 0;
  virtual bool Terminated() const = 0;
  // The full path of the program file.
  virtual Text ProgramFilePath() const = 0;
};
