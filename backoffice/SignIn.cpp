#include "backoffice/SignIn.h"

void btn_girisClick(LauncherContext&) {}
