#pragma once
#include "app/Context.h"

// The sign-in button's click handler.
void btn_girisClick(LauncherContext& ctx);
