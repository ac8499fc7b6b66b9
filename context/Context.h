#pragma once
// Everything a step of the launcher reaches: the two records and the
// platform's interfaces. No window and no message display: a step hands its
// outcome back to the presenter (login/), which shows it. The process holds
// one of each; tests pass doubles.
#include "context/SettingsRecord.h"
#include "context/LauncherState.h"

class IApplication;
class IClock;
class IFileSystem;
class IDataProtection;
class IHttpClient;
class IDatabaseConnection;
class IStoredProc;
class IShell;
class RandomGenerator;

struct LauncherContext {
  const SettingsRecord& settings;
  TLauncherState& state;
  IApplication& app;
  IClock& clock;
  RandomGenerator& random;
  IFileSystem& files;
  IDataProtection& protection;
  IHttpClient& wbcek;
  IDatabaseConnection& baglanti_data;
  IStoredProc& proc_kontrol;
  IShell& shell;
};
