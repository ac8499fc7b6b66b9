#include "backoffice/StartupHandshake.h"

void RunStartupHandshake(LauncherContext&, std::uint32_t) {}
