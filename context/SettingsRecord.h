#pragma once
// The settings record, fixed for a build. The values come from the settings
// file given to the build; the three addresses and the updater's access word
// exist only scrambled.
#include <cstdint>

#include "base/Texts.h"
#include "platform/Http.h"

struct SettingsRecord {
  Text ConnectionInfoUrl;  // scrambled
  Text WebBaseUrl;         // scrambled
  Text VersionUrl;         // scrambled
  Text FirmCode;
  Text BuildStamp;
  std::uint16_t ScrambleKey = 0;
  Text UpdaterAccessWord;  // scrambled
  Text SignInProcedure;
  Text SessionPage;
};

// The limit of one run of the sign-in procedure, in seconds.
struct DatabaseTimeLimits {
  int SignInTimeoutSeconds = 30;
};

// The process-wide instances, generated from the settings file.
extern const SettingsRecord Degerler;
extern const HttpTimeLimits HttpLimits;
extern const DatabaseTimeLimits DatabaseLimits;
