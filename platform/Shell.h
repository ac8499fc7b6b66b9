#pragma once
// The shell: starting a program and finding the system folder.
#include <cstdint>

#include "base/Texts.h"

class IShell {
 public:
  virtual ~IShell() = default;
  // ShellExecute with the owner window, the verb "open", no working folder and
  // SW_SHOW. False when the shell could not start the program (a missing
  // file...); the browser launch does not look.
  virtual bool Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) = 0;
  // The Windows system folder; empty when it cannot be read.
  virtual Text SystemDirectory() = 0;

  // The default value of Software\Microsoft\Windows\CurrentVersion\App Paths\<exeName>
  // in the user's or the machine's hive, environment strings expanded, as
  // written (it may stand in double quotes); empty when there is none.
  enum class Hive { User, Machine };
  virtual Text RegisteredAppPath(Hive hive, const Text& exeName) = 0;
  // The process's search path (PATH), folders separated by ';'; empty when unset.
  virtual Text SearchPathVariable() = 0;
};
