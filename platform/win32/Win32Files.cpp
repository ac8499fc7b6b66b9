#include "platform/win32/Win32Files.h"

#include "platform/Errors.h"

bool Win32FileSystem::DirectoryExists(const Text&) { return false; }
bool Win32FileSystem::FileExists(const Text&) { return false; }
bool Win32FileSystem::CreateDirectory(const Text&) { return false; }
bool Win32FileSystem::DeleteFile(const Text&) { return false; }
Text Win32FileSystem::ReadFile(const Text&) { throw LauncherError("not built yet"); }
void Win32FileSystem::WriteFile(const Text&, const Text&) { throw LauncherError("not built yet"); }
Text Win32DataProtection::Protect(const Text&) { throw LauncherError("not built yet"); }
std::optional<Text> Win32DataProtection::Unprotect(const Text&) { return std::nullopt; }
