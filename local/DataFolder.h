#pragma once
#include "context/Context.h"

// Sets ProgramDir and DataDir, creates missing folders, deletes the leftover
// update batch file and a staging file that a save cut short left beside
// the remember-me file. Never reports a failure.
void PrepareDataFolder(LauncherContext& ctx);
