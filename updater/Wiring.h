#pragma once
// The one place that wires the updater.
#include <windows.h>

#include "base/Texts.h"

class IMessages;

// Builds the adapters and the window, runs the update and shows how it
// ended. Returns the process's exit code (0: the new launcher started).
// An updater in the folder the firm's package installed hands the run over
// to its copy (`commandLine` its own, without a hand-over mark); that copy
// (`isCopy`) runs it for the install folder.
int RunUpdater(HINSTANCE instance, IMessages& messages, bool isCopy, const Text& commandLine);
