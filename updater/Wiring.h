#pragma once
// The one place that wires the updater.
#include <windows.h>

class IMessages;

// Builds the adapters and the window, runs the update and shows how it
// ended. Returns the process's exit code (0: the new launcher started).
int RunUpdater(HINSTANCE instance, IMessages& messages);
