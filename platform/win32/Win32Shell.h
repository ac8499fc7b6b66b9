#pragma once
#include "platform/Shell.h"

// ShellExecute and GetSystemDirectory. Texts are widened from Windows-1254
// exactly, so a Turkish path or address means the same whatever code page the
// system runs with.
class Win32Shell : public IShell {
 public:
  void Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) override;
  Text SystemDirectory() override;
};
