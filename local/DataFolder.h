#pragma once
#include "context/Context.h"

// Sets ProgramDir and DataDir, creates missing folders, deletes the leftover
// update batch file. Never reports a failure.
void PrepareDataFolder(LauncherContext& ctx);
