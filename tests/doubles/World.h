#pragma once
// One launcher's worth of fakes wired into a LauncherContext and the
// presenter, with the test build's settings and a healthy configuration
// service. The state starts empty, as in the process; the set-ups below bring
// it to a later stage.
#include <cstdint>

#include "context/Scrambler.h"
#include "login/AnamenPresenter.h"
#include "context/Context.h"
#include "tests/doubles/Fakes.h"

namespace fakes {

inline constexpr std::uint16_t kKey = 0x70A5;
inline const Text kVersionUrl = "http://127.0.0.1:18099/Config/Surum.aspx?No=";
inline const Text kConnectionUrl = "http://127.0.0.1:18099/Config/Baglanti.aspx?No=";
inline const Text kWebBaseUrl = "http://127.0.0.1:18099/Config/WebAdres.aspx?No=";
inline const Text kBuildStamp = "20160331";

// Its ends survive the trimming of the scrambled form ('h' would not).
inline const Text kHealthyWebBase = "HTTP://portal.test/";

inline SettingsRecord TestSettings() {
  SettingsRecord s;
  s.ScrambleKey = kKey;
  s.VersionUrl = ScrambleText(kVersionUrl, kKey);
  s.ConnectionInfoUrl = ScrambleText(kConnectionUrl, kKey);
  s.WebBaseUrl = ScrambleText(kWebBaseUrl, kKey);
  s.FirmCode = "Brevanis";
  s.BuildStamp = kBuildStamp;
  s.UpdaterAccessWord = ScrambleText("Tv7Kq2Xw9Lm4Pz8Rb3", kKey);
  s.SignInProcedure = "sp_B2bGiris";
  s.SessionPage = "Oturum.aspx";
  return s;
}

struct World {
  World() {
    service.answers[kVersionUrl] = Answer::Body(kBuildStamp);
    service.answers[kConnectionUrl] = Answer::Body(ScrambleText("Driver={PostgreSQL Unicode};", kKey));
    service.answers[kWebBaseUrl] = Answer::Body(ScrambleText(kHealthyWebBase, kKey));
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // What the window's creation leaves for the update check and the handshake.
  void AfterCreation() {
    state.ProgramDir = "C:\\Apps\\Launcher";
    state.DbReady = kNo;
  }

  // Signed in as far as the handshake goes: the database is ready, the web
  // base is in place and the user has typed a name and a password.
  void AfterHandshake() {
    state.DataDir = "C:\\ToviraB2B\\Brevanis";
    state.DbReady = kYes;
    state.SystemDrive = "C";
    state.WebBase = ScrambleText("http://portal.test", kKey);
    view.user = "ali";
    view.password = "gizli";
  }

  // The user clicks chb_hatirla: the tick changes, then its handler runs.
  void ClickRememberBox() {
    view.SetRememberTicked(!view.ticked);
    presenter.chb_hatirlaClick();
  }

  Journal journal;
  SettingsRecord settings = TestSettings();
  TLauncherState state;
  FakeLoginView view{journal};
  FakeMessages messages{journal};
  FakeApplication app{journal};
  ScriptedClock clock;
  RandomGenerator random;
  MemoryDisk disk{journal};
  OwnerProtection protection;
  ScriptedService service;
  ScriptedDatabase database{journal};
  ScriptedProc proc{journal};
  RecordingShell shell{journal};
  LauncherContext ctx{settings, state,   app,      clock, random, disk,
                      protection, service, database, proc,  shell};
  AnamenPresenter presenter{ctx, view, messages};
};

}  // namespace fakes
