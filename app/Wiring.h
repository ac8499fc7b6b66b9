#pragma once
// The one place that wires the program.
#include <windows.h>

class IMessages;

// Builds the Win32 adapters, the components (wbcek, baglanti_data,
// proc_kontrol) and the context of the steps, hands them to the login window
// and runs it until the program ends. Returns the exit code: 0, or 1 when the
// window could not be made (that failure has gone to the general error
// display).
int RunLauncher(HINSTANCE instance, IMessages& messages);
