#pragma once
// What the steps of the launcher hand to one another. One instance for the
// process; fields start empty and no step clears them.
#include "base/Texts.h"

struct TLauncherState {
  Text ProgramDir;
  Text DataDir;
  Text DbReady;  // "", "H" or "E"
  Text BrowserPath;
  Text SystemDrive;
  Text WebBase;  // as received: still scrambled
  Text LaunchArgs;
  Text SignInReply;
  Text SignInStatus;
  Text SignInValue;
};

// The yes/no letters of a state held as a one-letter text (DbReady).
inline const Text kYes = "E";
inline const Text kNo = "H";

// The process-wide instance.
extern TLauncherState LauncherState;
