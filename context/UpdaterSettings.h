#pragma once
// The updater's own settings, fixed for a build like Degerler and generated
// from the same settings file.
#include "base/Texts.h"

struct UpdaterSettingsRecord {
  Text UpdateInfoUrl;    // scrambled: the package description's address
  bool AcceptUnsigned = false;  // trials only: an unsigned updater takes unsigned packages
  Text UpgradeCode;      // the firm's Windows Installer UpgradeCode, "{...}"
  Text UpdateReportUrl;  // scrambled: where each run tells how it ended; empty: no report
};

extern const UpdaterSettingsRecord UpdaterSettings;
