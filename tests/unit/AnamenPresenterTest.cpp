// The login window's presenter against the fakes: the order of the creation
// steps, what each activation does, the keyboard rules, the wait cursor
// around the blocking steps and the remember box.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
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
                                  "delete " + kDataDir + "\\Guncelle.bat", "delete " + kRememberFile + ".new"};

// A remember-me file that cannot be read is shown, and the system drive is
// found all the same: without it no browser could be started.
TEST(FormCreate, RunsItsStepsInOrderAlsoAfterAFailingLoad) {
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
      {"a file that cannot be opened is shown, then the system drive found", Text("123456 - ABC|ali|sifre|"), true,
       {"read " + kRememberFile, "error Cannot open file \"" + kRememberFile + "\". In use.", "system folder?"}, "",
       false, "C", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.remembered) w.disk.files[kRememberFile] = w.protection.Protect(*c.remembered);
    if (c.unreadable) w.disk.unreadable.insert(kRememberFile);
    AnamenPresenter& logic = w.presenter;

    EXPECT_NO_THROW(logic.FormCreate());
    EXPECT_EQ(w.journal, Then(kDataFolderSteps, c.afterDataFolder));
    EXPECT_EQ(w.state.ProgramDir, "C:\\Apps\\Launcher");
    EXPECT_EQ(w.state.DataDir, kDataDir);
    EXPECT_EQ(w.state.DbReady, kNo) << "set before the remembered sign-in is loaded";
    EXPECT_EQ(w.view.user, c.user);
    EXPECT_EQ(w.view.ticked, c.ticked);
    EXPECT_EQ(w.disk.writes, 0) << "loading stores nothing";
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

// An updater that is not there: the shell says it could not start it, and
// the customer is told where it should be and what to tell the dealer;
// then the program ends as the hand-off does, with no handshake.
TEST(FormActivate, AnUpdaterThatCannotStartIsSaidThenTheProgramEnds) {
  World w;
  w.AfterCreation();
  w.state.ProgramDir = "C:\\Apps\\Launcher";
  w.service.answers[fakes::kVersionUrl] = Answer::Body("20991231");
  w.shell.missing = true;
  w.presenter.FormActivate();
  ASSERT_EQ(w.messages.boxes.size(), 1u);
  const fakes::Box& box = w.messages.boxes[0];
  EXPECT_EQ(box.kind, fakes::BoxKind::Plain);
  EXPECT_NE(box.text.find("C:\\Apps\\Launcher\\ToviraB2bTm.exe"), Text::npos) << box.text;
  EXPECT_NE(box.text.find(Cp1254FromUtf8(u8"Bayinize")), Text::npos) << box.text;
  EXPECT_TRUE(w.app.Terminated());
  EXPECT_EQ(PlainAddresses(w), std::vector<Text>{fakes::kVersionUrl});
  EXPECT_EQ(w.state.DbReady, kNo);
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

// Enter moves on as a Tab would, forwards, at once: nothing comes back
// through the queue. Every other character goes on to the control.
TEST(FormKeyPress, TheEnterCharacterIsSwallowedAndTheFocusMovesOn) {
  using F = Focusable;
  const struct {
    char key;
    F focus;
    bool chrome;
    char after;
    std::optional<F> to;
  } cases[] = {
      {'\r', F::edit_kuladi, true, 0, F::edit_sifre},   {'\r', F::edit_sifre, true, 0, F::chb_hatirla},
      {'\r', F::chb_hatirla, true, 0, F::rb_chrome},    {'\r', F::chb_hatirla, false, 0, F::rb_mozilla},
      {'\r', F::rb_chrome, true, 0, F::edit_kuladi},    {'\r', F::rb_mozilla, false, 0, F::edit_kuladi},
      {'\r', F::Other, true, 0, F::edit_kuladi},        {'\n', F::edit_kuladi, true, '\n', std::nullopt},
      {'\t', F::edit_kuladi, true, '\t', std::nullopt}, {'\x1b', F::edit_sifre, true, '\x1b', std::nullopt},
      {'a', F::edit_kuladi, true, 'a', std::nullopt},    {' ', F::chb_hatirla, true, ' ', std::nullopt},
      {'\xFE', F::edit_sifre, true, '\xFE', std::nullopt},  // 0xFE: s-cedilla
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
    World w;
    w.view.chrome = c.chrome;
    w.view.mozilla = !c.chrome;
    char key = c.key;
    const std::optional<FocusMove> move = w.presenter.FormKeyPress(key, c.focus);
    EXPECT_EQ(key, c.after);
    EXPECT_EQ(move, c.to ? std::optional<FocusMove>(FocusMove{*c.to, false}) : std::nullopt);
    EXPECT_TRUE(w.journal.empty());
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
    bool shift, chrome;
    F to;
  } cases[] = {
      {"user name to password", F::edit_kuladi, false, true, F::edit_sifre},
      {"password to check box", F::edit_sifre, false, true, F::chb_hatirla},
      {"check box to Chrome when checked", F::chb_hatirla, false, true, F::rb_chrome},
      {"check box to Firefox when checked", F::chb_hatirla, false, false, F::rb_mozilla},
      {"Chrome back to the user name", F::rb_chrome, false, true, F::edit_kuladi},
      {"Firefox back to the user name", F::rb_mozilla, false, false, F::edit_kuladi},
      {"the unchecked browser is outside the order", F::rb_mozilla, false, true, F::edit_kuladi},
      {"from nowhere to the first", F::Other, false, true, F::edit_kuladi},
      {"Shift+Tab from the user name to the checked browser", F::edit_kuladi, true, false, F::rb_mozilla},
      {"Shift+Tab from Chrome to the check box", F::rb_chrome, true, true, F::chb_hatirla},
      {"Shift+Tab from the password to the user name", F::edit_sifre, true, true, F::edit_kuladi},
      {"Shift+Tab from nowhere to the last", F::Other, true, true, F::rb_chrome},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FocusMoveFor(kVkTab, c.shift, c.from, c.chrome), (FocusMove{c.to, false}));
  }
}

TEST(FocusMoveFor, ArrowsOnABrowserChoiceCheckTheOtherAndNothingElseMoves) {
  using F = Focusable;
  for (const std::uint16_t arrow : {kVkLeft, kVkUp, kVkRight, kVkDown}) {
    SCOPED_TRACE(arrow);
    for (const bool chrome : {true, false}) {
      EXPECT_EQ(FocusMoveFor(arrow, false, F::rb_chrome, chrome), (FocusMove{F::rb_mozilla, true}));
      EXPECT_EQ(FocusMoveFor(arrow, true, F::rb_mozilla, chrome), (FocusMove{F::rb_chrome, true}));
    }
    for (const F elsewhere : {F::edit_kuladi, F::edit_sifre, F::chb_hatirla, F::Other}) {
      EXPECT_EQ(FocusMoveFor(arrow, false, elsewhere, true), std::nullopt);
    }
  }
  for (const std::uint16_t key : {kVkReturn, kVkEscape, kVkSpace, kVkA, kVkF4}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(FocusMoveFor(key, false, F::rb_chrome, true), std::nullopt);
    EXPECT_EQ(FocusMoveFor(key, true, F::edit_kuladi, true), std::nullopt);
  }
}

// ---- The remember box ----------------------------------------------------

const Text kFiller = "123456 - ABC";
const Text kEarlier = "an earlier record";
const Text kNoUserName = Cp1254FromUtf8(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz");
const Text kNoPassword = Cp1254FromUtf8(u8"Lütfen Öncelikle Şifreyi Belirtiniz");
const Text kDenied = "Cannot create file \"" + kRememberFile + "\". Denied.";
const Text kStays = "Cannot delete file \"" + kRememberFile + "\". Access is denied.";

// The record the remember-me file holds after its filler; "" when it holds
// none of this user's (no file, or the earlier content).
Text StoredTail(World& w) {
  const auto found = w.disk.files.find(kRememberFile);
  if (found == w.disk.files.end()) return "";
  const std::optional<Text> record = w.protection.Unprotect(found->second);
  if (!record || record->size() < 12) return "";
  EXPECT_EQ(record->substr(0, 12).find('|'), Text::npos) << "a filler of 12 characters without a bar";
  return record->substr(12);
}

// What the user sees, in order: each display with the box's tick while it
// is up.
struct Seen {
  explicit Seen(World& w) : w(w) {
    w.messages.onShow = [this](const Text& text) { this->shown.push_back(Mark() + "message " + text); };
    w.messages.onError = [this](const Text& text) { this->shown.push_back(Mark() + "error " + text); };
  }
  std::string Mark() const { return w.view.ticked ? "[x] " : "[ ] "; }
  World& w;
  std::vector<std::string> shown;
};

enum class Disk { Healthy, WriteFails, DeleteFails, ProtectionFails };
enum class File { None, Earlier, Saved };

// A click on the box over an earlier file: the tick it leaves, what was
// shown, what is on the disk. A forget that fails is shown, and the box stays
// as the user set it: a tick put back would store the password unasked.
TEST(RememberBox, OneClickDecidesRememberForgetOrRefuse) {
  struct Case {
    const char* name;
    bool tick;  // the click ticks the box; false: it unticks it
    Text user, password;
    Disk disk;
    std::vector<std::string> shown;
    bool tickedAfter;
    File file;
  };
  const Case cases[] = {
      {"tick: stored as typed", true, "ali", "sifre", Disk::Healthy, {}, true, File::Saved},
      {"tick: blanks count as text", true, "   ", " s ", Disk::Healthy, {}, true, File::Saved},
      {"tick: Turkish letters", true, Cp1254FromUtf8(u8" Işıl "), Cp1254FromUtf8(u8"ğüşö çİ"), Disk::Healthy, {}, true,
       File::Saved},
      {"tick: the write fails", true, "ali", "sifre", Disk::WriteFails, {"[x] error " + kDenied}, true, File::Earlier},
      {"tick: the protection fails", true, "ali", "sifre", Disk::ProtectionFails,
       {"[x] error The data protection refused."}, true, File::Earlier},
      {"tick without a user name", true, "", "sifre", Disk::Healthy, {"[x] message " + kNoUserName}, false,
       File::None},
      {"tick with nothing typed", true, "", "", Disk::Healthy, {"[x] message " + kNoUserName}, false, File::None},
      {"tick without a password", true, "ali", "", Disk::Healthy, {"[x] message " + kNoPassword}, false, File::None},
      {"tick with a blank user name, no password", true, " ", "", Disk::Healthy, {"[x] message " + kNoPassword},
       false, File::None},
      {"tick without a user name, the file stays", true, "", "sifre", Disk::DeleteFails,
       {"[x] message " + kNoUserName, "[ ] error " + kStays}, false, File::Earlier},
      {"tick without a password, the file stays", true, "ali", "", Disk::DeleteFails,
       {"[x] message " + kNoPassword, "[ ] error " + kStays}, false, File::Earlier},
      {"untick: forgotten", false, "ali", "sifre", Disk::Healthy, {}, false, File::None},
      {"untick with empty fields: forgotten", false, "", "", Disk::Healthy, {}, false, File::None},
      {"untick: the file stays", false, "ali", "sifre", Disk::DeleteFails, {"[ ] error " + kStays}, false,
       File::Earlier},
      {"untick: nothing is written", false, "ali", "sifre", Disk::WriteFails, {}, false, File::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterHandshake();
    w.state.DataDir = kDataDir;
    w.disk.files[kChrome] = "";
    w.disk.files[kRememberFile] = kEarlier;
    if (c.disk == Disk::WriteFails) w.disk.unwritable.insert(kRememberFile);
    if (c.disk == Disk::DeleteFails) w.disk.undeletable.insert(kRememberFile);
    w.protection.failProtect = c.disk == Disk::ProtectionFails;
    w.view.user = c.user;
    w.view.password = c.password;
    w.view.ticked = !c.tick;
    Seen seen(w);

    w.ClickRememberBox();

    EXPECT_EQ(seen.shown, c.shown);
    EXPECT_EQ(w.view.ticked, c.tickedAfter);
    switch (c.file) {
      case File::None: EXPECT_EQ(w.disk.files.count(kRememberFile), 0u); break;
      case File::Earlier: EXPECT_EQ(w.disk.files.at(kRememberFile), kEarlier); break;
      case File::Saved:
        EXPECT_EQ(StoredTail(w), "|" + c.user + "|" + c.password + "|");
        EXPECT_EQ(w.disk.files.at(kRememberFile).find("|" + c.user + "|" + c.password + "|"), Text::npos)
            << "the record in the clear";
        break;
    }
  }
}

// The sign-in's call of the box's handler after every answer, and what
// follows of it: a save that fails stops the sign-in, a forget that fails is
// shown once and the answer acted upon, the box left as the user set it.
TEST(RememberBox, TheSignInStopsOnlyAtAFailedSave) {
  struct Case {
    const char* name;
    bool ticked;
    Disk disk;
    std::vector<std::string> shown;
    bool launched;
    File file;
  };
  const Case cases[] = {
      {"ticked: stored, then launched", true, Disk::Healthy, {}, true, File::Saved},
      {"ticked, the save fails: not acted upon", true, Disk::WriteFails, {"[x] error " + kDenied}, false,
       File::Earlier},
      {"clear: forgotten, then launched", false, Disk::Healthy, {}, true, File::None},
      {"clear, the file stays: shown, then launched", false, Disk::DeleteFails, {"[ ] error " + kStays}, true,
       File::Earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterHandshake();
    w.state.DataDir = kDataDir;
    w.disk.files[kChrome] = "";
    w.disk.files[kRememberFile] = kEarlier;
    if (c.disk == Disk::WriteFails) w.disk.unwritable.insert(kRememberFile);
    if (c.disk == Disk::DeleteFails) w.disk.undeletable.insert(kRememberFile);
    w.view.ticked = c.ticked;
    w.proc.sonuc = "OK|S-1";
    Seen seen(w);

    w.presenter.btn_girisClick();

    EXPECT_EQ(seen.shown, c.shown);
    EXPECT_EQ(w.view.ticked, c.ticked);
    EXPECT_EQ(w.shell.calls.size(), c.launched ? 1u : 0u);
    EXPECT_EQ(w.app.Terminated(), c.launched);
    switch (c.file) {
      case File::None: EXPECT_EQ(w.disk.files.count(kRememberFile), 0u); break;
      case File::Earlier: EXPECT_EQ(w.disk.files.at(kRememberFile), kEarlier); break;
      case File::Saved: EXPECT_EQ(StoredTail(w), "|ali|gizli|"); break;
    }
  }
}

// A file that can be neither replaced nor deleted (a read-only mount, a
// file held open): the ticked sign-in fails, the user unticks, and the next
// sign-in goes through, the file left as it was and nothing stored unasked.
TEST(RememberBox, AFileThatCanBeNeitherReplacedNorDeletedNeverLocksTheUserOut) {
  World w;
  w.AfterHandshake();
  w.state.DataDir = kDataDir;
  w.disk.files[kChrome] = "";
  w.disk.files[kRememberFile] = kEarlier;
  w.disk.unwritable.insert(kRememberFile);
  w.disk.undeletable.insert(kRememberFile);
  w.view.ticked = true;
  w.proc.sonuc = "OK|S-1";
  Seen seen(w);

  w.presenter.btn_girisClick();
  EXPECT_FALSE(w.app.Terminated());
  w.ClickRememberBox();
  EXPECT_FALSE(w.view.ticked);
  w.presenter.btn_girisClick();

  EXPECT_EQ(seen.shown, (std::vector<std::string>{"[x] error " + kDenied, "[ ] error " + kStays,
                                                  "[ ] error " + kStays}));
  EXPECT_TRUE(w.app.Terminated());
  EXPECT_EQ(w.shell.calls.size(), 1u);
  EXPECT_FALSE(w.view.ticked);
  EXPECT_EQ(w.disk.files.at(kRememberFile), kEarlier);
}

// At the window's creation: the fields the record holds go into their boxes,
// the others keep their texts, and the box is ticked without its handler
// (nothing written or deleted), whatever was restored; no file, no tick.
TEST(RememberBox, LoadingFillsTheBoxesAndTicksWithoutStoring) {
  const struct {
    const char* name;
    std::optional<Text> record;  // nullopt: no file
    Text user, password;
    bool ticked;
  } cases[] = {
      {"whole record", kFiller + "|ali|sifre|", "ali", "sifre", true},
      {"user name only", kFiller + "|ali|", "ali", "eski", true},
      {"only the filler", kFiller + "|", "onceki", "eski", true},
      {"no file", std::nullopt, "onceki", "eski", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.record) w.disk.files[kRememberFile] = w.protection.Protect(*c.record);
    const std::map<Text, Text> before = w.disk.files;
    w.view.user = "onceki";
    w.view.password = "eski";
    w.presenter.FormCreate();
    EXPECT_EQ(w.view.user, c.user);
    EXPECT_EQ(w.view.password, c.password);
    EXPECT_EQ(w.view.ticked, c.ticked);
    EXPECT_EQ(w.disk.files, before);
    EXPECT_EQ(w.disk.writes, 0);
    EXPECT_TRUE(w.messages.boxes.empty());
  }
}

// Every save draws a new filler; an older-form file is replaced by the
// protected form at the next save.
TEST(RememberBox, EverySaveIsProtectedWithANewFiller) {
  World w;
  w.disk.files[kRememberFile] = ScrambleText(kFiller + "|ali|sifre|", fakes::kKey) + "\r\n";
  w.presenter.FormCreate();
  ASSERT_TRUE(w.view.ticked);
  w.presenter.chb_hatirlaClick();  // what the sign-in does after the back office answered
  const Text first = *w.protection.Unprotect(w.disk.files.at(kRememberFile));
  w.presenter.chb_hatirlaClick();
  const Text second = *w.protection.Unprotect(w.disk.files.at(kRememberFile));
  EXPECT_EQ(first.substr(12), "|ali|sifre|");
  EXPECT_EQ(second.substr(12), "|ali|sifre|");
  EXPECT_NE(first.substr(0, 12), second.substr(0, 12));
}

}  // namespace
