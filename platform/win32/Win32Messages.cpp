#include "platform/win32/Win32Messages.h"

#include <windows.h>

namespace {

// The boxes are modal to the window that is active in this thread, if any.
int Box(const Text& text, const Text& caption, UINT flags) {
  return MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(caption).c_str(),
                     flags | MB_OK | MB_TASKMODAL);
}

}  // namespace

void Win32Messages::CaptionedBox(const Text& text, const Text& caption) {
  Box(text, caption, MB_ICONWARNING);
}

void Win32Messages::ShowMessage(const Text& text) { Box(text, title_, 0); }

void Win32Messages::ErrorBox(const Text& text) { Box(text, title_, MB_ICONERROR); }
