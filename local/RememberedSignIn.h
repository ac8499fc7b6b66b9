#pragma once
#include "shared/Context.h"

// Fills the boxes from the remember-me file and ticks chb_hatirla without
// running its handler.
void LoadRememberedSignIn(LauncherContext& ctx);

// The click handler of chb_hatirla; the sign-in also calls it directly.
void chb_hatirlaClick(LauncherContext& ctx);
