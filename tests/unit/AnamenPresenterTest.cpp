// The login window's presenter against the fakes: the order of the creation
// steps, what each activation does, the keyboard rules and the wait cursor
// around the blocking steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "login/AnamenPresenter.h"
#include "login/FocusRules.h"
#include "tests/doubles/World.h"

namespace {

using fakes::Answer;
using fakes::Journal;
using fakes::World;

const Text kDataDir = "C:\\ToviraB2B\\Brevanis";
const Text kRememberFile = kDataDir + "\\tovirab2b";
const Text kChrome = "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe";

Journal Then(Journal first, const Journal& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// ---- Creation -------------------------------------------------------------

// What the data folder's step leaves in the journal on an empty disk.
const Journal kDataFolderSteps = {"exists? C:\\ToviraB2B", "mkdir C:\\ToviraB2B",
                                  "exists? " + kDataDir,      "mkdir " + kDataDir,
                                  "delete " + kDataDir + "\\Guncelle.bat"};

TEST(FormCreate, RunsItsStepsInOrderAndStopsAtAFailingLoad) {
  struct Case {
    const char* name;
    std::optional<Text> remembered;  // the record in the remember-me file; nullopt: no file
    bool unreadable;
    Journal afterDataFolder;
    Text user;
    bool ticked;
    Text systemDrive;
    bool fails;
  };
  const Case cases[] = {
      {"no remembered sign-in", std::nullopt, false, {"system folder?"}, "", false, "C", false},
      {"a remembered sign-in is restored without a save", Text("123456 - ABC|ali|sifre|"), false,
       {"read " + kRememberFile, "system folder?"}, "ali", true, "C", false},
      {"a file that cannot be opened leaves the system drive undone", Text("123456 - ABC|ali|sifre|"), true,
       {"read " + kRememberFile}, "", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.remembered) w.disk.files[kRememberFile] = w.protection.Protect(*c.remembered);
    if (c.unreadable) w.disk.unreadable.insert(kRememberFile);
    AnamenPresenter& logic = w.presenter;

    EXPECT_NO_THROW(logic.FormCreate());
    const Journal failure = {"error Cannot open file \"" + kRememberFile + "\". In use."};
    EXPECT_EQ(w.journal, Then(Then(kDataFolderSteps, c.afterDataFolder), c.fails ? failure : Journal{}));
    EXPECT_EQ(w.state.ProgramDir, "C:\\Apps\\Launcher");
    EXPECT_EQ(w.state.DataDir, kDataDir);
    EXPECT_EQ(w.state.DbReady, kNo) << "set before the remembered sign-in is loaded";
    EXPECT_EQ(w.view.user, c.user);
    EXPECT_EQ(w.view.ticked, c.ticked);
    EXPECT_EQ(logic.RememberTag(), 0);
    EXPECT_EQ(w.state.SystemDrive, c.systemDrive);
    EXPECT_EQ(w.messages.boxes.size(), c.fails ? 1u : 0u);
    EXPECT_EQ(logic.Tag(), 0);
  }
}

// ---- Activation -----------------------------------------------------------

TEST(FormActivate, EveryActivationDrawsANumberAndRunsTheFocusRule) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "box ticked" : "box not ticked");
    World w;
    w.AfterCreation();
    w.view.ticked = ticked;
    w.service.onGet = [&w] { w.journal.push_back("request"); };
    AnamenPresenter& logic = w.presenter;

    logic.FormActivate();
    logic.FormActivate();
    logic.FormActivate();

    const Journal focus = ticked ? Journal{"focus browser"} : Journal{};
    // The update check, then the handshake, each under the wait cursor.
    const Journal steps = {"wait cursor", "request", "arrow cursor",
                           "wait cursor", "request", "connect", "request", "arrow cursor"};
    EXPECT_EQ(w.journal, Then(Then(Then(focus, steps), focus), focus));
    // The first activation reseeds for its number and the update check for its own.
    EXPECT_EQ(w.clock.reads, 4);
  }
}

TEST(WindowActivated, OnlyTheFirstActivationRaisesTheEvent) {
  World w;
  AnamenPresenter& logic = w.presenter;
  EXPECT_TRUE(logic.WindowActivated());
  EXPECT_FALSE(logic.WindowActivated()) << "after a message window";
  EXPECT_FALSE(logic.WindowActivated()) << "after a switch to another program and back";
  EXPECT_TRUE(w.journal.empty()) << "the decision runs no step";
}

// Which of the three plain addresses each request went to, in order.
std::vector<Text> PlainAddresses(const World& w) {
  std::vector<Text> out;
  for (const Text& address : w.service.calls) {
    for (const Text& plain : {fakes::kVersionUrl, fakes::kConnectionUrl, fakes::kWebBaseUrl}) {
      if (address.compare(0, plain.size(), plain) == 0) out.push_back(plain);
    }
  }
  return out;
}

TEST(FormActivate, TheFirstActivationMarksTheTagThenChecksThenShakesHandsOnlyOnce) {
  using fakes::kConnectionUrl;
  using fakes::kVersionUrl;
  using fakes::kWebBaseUrl;
  struct Case {
    const char* name;
    std::function<void(World&)> setUp;
    std::vector<Text> asked;  // at the first activation
    bool updaterStarted;
    bool terminated;
    Text dbReady;
    bool fails;
  };
  const Case cases[] = {
      {"healthy: the check, then the handshake", [](World&) {},
       {kVersionUrl, kConnectionUrl, kWebBaseUrl}, false, false, kYes, false},
      {"a newer version hands off and sends no handshake request",
       [](World& w) { w.service.answers[kVersionUrl] = Answer::Body("20991231"); }, {kVersionUrl}, true, true, kNo,
       false},
      {"the handshake ends with its warning", [](World& w) { w.service.answers[kConnectionUrl] = Answer::Failure(); },
       {kVersionUrl, kConnectionUrl}, false, true, kNo, false},
      {"the updater cannot be started",
       [](World& w) {
         w.service.answers[kVersionUrl] = Answer::Body("20991231");
         w.shell.fails = true;
       },
       {kVersionUrl}, true, false, kNo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterCreation();
    c.setUp(w);
    AnamenPresenter& logic = w.presenter;
    std::vector<int> tagAtRequest;
    w.service.onGet = [&] { tagAtRequest.push_back(logic.Tag()); };
    ASSERT_EQ(logic.Tag(), 0);

    if (c.fails) {
      EXPECT_THROW(logic.FormActivate(), PlatformError);
    } else {
      EXPECT_NO_THROW(logic.FormActivate());
    }
    EXPECT_EQ(logic.Tag(), 1);
    EXPECT_EQ(PlainAddresses(w), c.asked);
    EXPECT_EQ(tagAtRequest, std::vector<int>(c.asked.size(), 1)) << "the mark comes before the work";
    EXPECT_EQ(w.shell.calls.size(), c.updaterStarted ? 1u : 0u);
    EXPECT_EQ(w.app.Terminated(), c.terminated);
    EXPECT_EQ(w.state.DbReady, c.dbReady);

    // A second activation does neither the check nor the handshake.
    const std::size_t opened = w.database.opened.size();
    EXPECT_NO_THROW(logic.FormActivate());
    EXPECT_EQ(logic.Tag(), 1);
    EXPECT_EQ(PlainAddresses(w), c.asked);
    EXPECT_EQ(w.shell.calls.size(), c.updaterStarted ? 1u : 0u);
    EXPECT_EQ(w.database.opened.size(), opened);
  }
}

// ---- Keyboard -------------------------------------------------------------

constexpr std::uint16_t kVkSpace = 32, kVkA = 65, kVkF4 = 115;

TEST(FormKeyDown, EscClosesTheWindowAndNothingElseDoesAnything) {
  const struct {
    std::uint16_t key;
    Journal journal;
  } cases[] = {{kVkEscape, {"close window"}}, {kVkReturn, {}}, {kVkTab, {}},
               {kVkA, {}},                    {kVkF4, {}},     {0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    World w;
    AnamenPresenter& logic = w.presenter;
    std::uint16_t key = c.key;
    logic.FormKeyDown(key);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(w.journal, c.journal);
  }
}

TEST(FormKeyPress, TheEnterCharacterIsSwallowedAndATabPosted) {
  const struct {
    char key;
    char after;
    Journal journal;
  } cases[] = {{'\r', 0, {"post tab"}}, {'\n', '\n', {}},     {'\t', '\t', {}}, {'\x1b', '\x1b', {}},
               {'a', 'a', {}},          {' ', ' ', {}},       {'\xFE', '\xFE', {}}};  // 0xFE: s-cedilla
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
    World w;
    AnamenPresenter& logic = w.presenter;
    char key = c.key;
    logic.FormKeyPress(key);
    EXPECT_EQ(key, c.after);
    EXPECT_EQ(w.journal, c.journal);
  }
}

TEST(BrowserChoiceKeyDown, EnterSignsInAndOtherKeysDoNothing) {
  const Journal signIn = {"wait cursor",
                          "proc close",
                          "proc param @KulAdi=[ali]",
                          "proc param @Sifre=[gizli]",
                          "proc open",
                          "proc field Sonuc",
                          "proc close",
                          "arrow cursor",
                          "delete C:\\ToviraB2B\\Brevanis\\tovirab2b",
                          "shell 1234 [" + kChrome + "] [ --app=http://portal.test/Services/Oturum.aspx?Session=S-1]",
                          "terminate"};
  const struct {
    std::uint16_t key;
    Journal journal;
  } cases[] = {{kVkReturn, signIn}, {kVkEscape, {}}, {kVkSpace, {}}, {kVkTab, {}}, {kVkDown, {}}, {kVkA, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    World w;
    w.AfterHandshake();
    w.disk.files[kChrome] = "";
    w.proc.sonuc = "OK|S-1";
    AnamenPresenter& logic = w.presenter;
    std::uint16_t key = c.key;
    logic.rb_chromeKeyDown(key);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(w.journal, c.journal);
  }
}

// ---- Focus moves -----------------------------------------------------------

TEST(FocusMoveFor, TabGoesRoundTheOrderWithOnlyTheCheckedBrowser) {
  using F = Focusable;
  const struct {
    const char* name;
    F from;
    bool shift, posted, chrome;
    F to;
  } cases[] = {
      {"user name to password", F::edit_kuladi, false, false, true, F::edit_sifre},
      {"password to check box", F::edit_sifre, false, false, true, F::chb_hatirla},
      {"check box to Chrome when checked", F::chb_hatirla, false, false, true, F::rb_chrome},
      {"check box to Firefox when checked", F::chb_hatirla, false, false, false, F::rb_mozilla},
      {"Chrome back to the user name", F::rb_chrome, false, false, true, F::edit_kuladi},
      {"Firefox back to the user name", F::rb_mozilla, false, false, false, F::edit_kuladi},
      {"the unchecked browser is outside the order", F::rb_mozilla, false, false, true, F::edit_kuladi},
      {"from nowhere to the first", F::Other, false, false, true, F::edit_kuladi},
      {"Shift+Tab from the user name to the checked browser", F::edit_kuladi, true, false, false, F::rb_mozilla},
      {"Shift+Tab from Chrome to the check box", F::rb_chrome, true, false, true, F::chb_hatirla},
      {"Shift+Tab from the password to the user name", F::edit_sifre, true, false, true, F::edit_kuladi},
      {"Shift+Tab from nowhere to the last", F::Other, true, false, true, F::rb_chrome},
      {"Enter's Tab goes forwards with Shift held", F::edit_sifre, true, true, true, F::chb_hatirla},
      {"Enter's Tab from the browser to the user name", F::rb_chrome, true, true, true, F::edit_kuladi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FocusMoveFor(kVkTab, c.shift, c.posted, c.from, c.chrome), (FocusMove{c.to, false}));
  }
}

TEST(FocusMoveFor, ArrowsOnABrowserChoiceCheckTheOtherAndNothingElseMoves) {
  using F = Focusable;
  for (const std::uint16_t arrow : {kVkLeft, kVkUp, kVkRight, kVkDown}) {
    SCOPED_TRACE(arrow);
    for (const bool chrome : {true, false}) {
      EXPECT_EQ(FocusMoveFor(arrow, false, false, F::rb_chrome, chrome), (FocusMove{F::rb_mozilla, true}));
      EXPECT_EQ(FocusMoveFor(arrow, true, false, F::rb_mozilla, chrome), (FocusMove{F::rb_chrome, true}));
    }
    for (const F elsewhere : {F::edit_kuladi, F::edit_sifre, F::chb_hatirla, F::Other}) {
      EXPECT_EQ(FocusMoveFor(arrow, false, false, elsewhere, true), std::nullopt);
    }
  }
  for (const std::uint16_t key : {kVkReturn, kVkEscape, kVkSpace, kVkA, kVkF4}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(FocusMoveFor(key, false, false, F::rb_chrome, true), std::nullopt);
    EXPECT_EQ(FocusMoveFor(key, true, false, F::edit_kuladi, true), std::nullopt);
  }
}

}  // namespace
