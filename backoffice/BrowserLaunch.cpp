#include "backoffice/BrowserLaunch.h"

void btn_surucubulClick(LauncherContext&) {}
void LaunchBrowser(LauncherContext&) {}
