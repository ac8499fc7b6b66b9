/*
 * Defines the one process-wide state object that the launcher's steps share.
 */
#include "context/LauncherState.h"

TLauncherState LauncherState;
