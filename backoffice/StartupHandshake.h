#pragma once
#include <cstdint>

#include "shared/Context.h"

// Connection text, database connection, DbReady, portal web base. Every
// failure shows its warning and ends the program.
void RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber);
