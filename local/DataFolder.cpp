#include "local/DataFolder.h"

void PrepareDataFolder(LauncherContext&) {}
