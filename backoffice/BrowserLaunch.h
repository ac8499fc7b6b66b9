#pragma once
#include "app/Context.h"

// Sets SystemDrive from the Windows system folder.
void btn_surucubulClick(LauncherContext& ctx);

// Starts the chosen browser on the portal's session page and ends the
// program, or reports a missing Firefox and returns.
void LaunchBrowser(LauncherContext& ctx);
