#pragma once
// The launcher put in place from the staged package, the version resource
// of a program file, starting a program, and the updater's hand-over to its
// own copy.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Update.h"

class Win32StagedPackage;

// The strings of a file's version resource (its first translation); empty
// ones when it has none.
ProgramIdentity ReadVersionResource(const std::wstring& path);

// `package`'s checked bytes written beside `target` and moved over it in one
// step, through the new file's handle. Throws PlatformError.
void ReplaceFromPackage(Win32StagedPackage& package, const Text& target);

// Starts `path` with no arguments in its own folder; false when it did not.
bool StartProgram(const Text& path);

// Copies the running program into `folder` as ToviraB2bTm.exe (a new file,
// compared with its own bytes and held until it runs) and starts it there
// with an inherited handle of the mutex `lockName` and `parameters(value of
// that handle)` after its path. Throws PlatformError.
void StartCopyOfSelf(const std::wstring& folder, const char* lockName,
                     const std::function<Text(std::uint32_t lock)>& parameters);
