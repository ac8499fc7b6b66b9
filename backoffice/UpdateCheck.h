#pragma once
#include "shared/Context.h"

// The update check. Returns true when it handed off to the updater and ended
// the program; the caller must then not go on.
bool btn_surumkontrolClick(LauncherContext& ctx);

// The updater's parameters text: " " FirmCode " " UpdaterAccessWord (revealed).
Text UpdaterParameters(const TDegerler& settings);
// ProgramDir, trimmed, and "\ToviraB2bTm.exe".
Text UpdaterPath(const TLauncherState& state);
