#pragma once
#include "context/Context.h"

struct UpdateCheckOutcome {
  enum class Kind { RequestFailed, UpToDate, HandOff };
  Kind kind = Kind::RequestFailed;
  // HandOff: what the shell is to start, and its parameters (the access word
  // revealed in them).
  Text updaterPath, updaterParameters;
};

// The update check: a request number of its own, the version request, the
// comparison with the build stamp. Starts nothing itself.
UpdateCheckOutcome CheckForUpdate(LauncherContext& ctx);

// The updater's parameters text: " " FirmCode " " UpdaterAccessWord (revealed).
Text UpdaterParameters(const SettingsRecord& settings);
// ProgramDir, trimmed, and "\ToviraB2bTm.exe".
Text UpdaterPath(const TLauncherState& state);
