/*
 * Defines the LauncherState object, which lives until the program ends.
 */
#include "shared/LauncherState.h"

TLauncherState LauncherState;
