/*
 * Defines the one state object that the wiring hands to the context.
 */
#include "app/LauncherState.h"

TLauncherState LauncherState;
