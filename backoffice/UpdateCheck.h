#pragma once
#include "context/Context.h"
#include "context/Outcome.h"

enum class UpdateCheckEnd { RequestFailed, UpToDate, HandOff };
// HandOff: what the shell is to start, and its parameters (the access word
// revealed in them).
struct UpdaterStart {
  Text path, parameters;
};
using UpdateCheckOutcome = StepOutcome<UpdateCheckEnd, UpdaterStart>;

// The update check: a request number of its own, the version request, the
// comparison with the build stamp. Starts nothing itself.
UpdateCheckOutcome CheckForUpdate(LauncherContext& ctx);

// The updater's parameters text: " " FirmCode " " UpdaterAccessWord (revealed).
Text UpdaterParameters(const SettingsRecord& settings);
// ProgramDir, trimmed, and "\ToviraB2bTm.exe".
Text UpdaterPath(const TLauncherState& state);
