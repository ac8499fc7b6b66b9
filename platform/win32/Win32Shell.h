#pragma once
#include "platform/Shell.h"

// ShellExecuteW, GetSystemDirectoryA, the App Paths registry key and PATH. The program and its parameters are
// widened from Windows-1254 exactly, so a Turkish path or address means the
// same whatever code page the system runs with; of the system folder only its
// first character, the drive letter, is used.
class Win32Shell : public IShell {
 public:
  bool Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) override;
  Text SystemDirectory() override;
  Text RegisteredAppPath(Hive hive, const Text& exeName) override;
  Text SearchPathVariable() override;
};
