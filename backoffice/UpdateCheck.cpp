#include "backoffice/UpdateCheck.h"

bool btn_surumkontrolClick(LauncherContext&) { return false; }
