#include "platform/win32/Win32Shell.h"

void Win32Shell::Open(std::uintptr_t, const Text&, const Text&) {}
Text Win32Shell::SystemDirectory() { return {}; }
