#include "local/RememberedSignIn.h"

void LoadRememberedSignIn(LauncherContext&) {}
void chb_hatirlaClick(LauncherContext&) {}
