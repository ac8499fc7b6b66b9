#pragma once
#include "platform/Shell.h"

class Win32Shell : public IShell {
 public:
  void Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) override;
  Text SystemDirectory() override;
};
