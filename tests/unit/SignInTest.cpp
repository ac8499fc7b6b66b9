/*
 * Checks how a sign-in runs from the press of the button to its end, and how the reply of the
 * database procedure is split. SplitSignInReply is tested alone; the rest drives the presenter in
 * a World of doubles that write what they are asked to do into one journal. Comparing whole
 * journals fixes both the set of actions and their order: inputs checked, procedure run under the
 * wait cursor, remembered sign-in written or deleted, then the answer acted upon. A World needs
 * AfterHandshake and its scripted answers before the press.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "backoffice/SignIn.h"
#include "tests/doubles/World.h"

namespace {

using fakes::Journal;
using fakes::World;

// Expected texts are compared byte for byte with Cp1254 ones, so Turkish literals must be
// converted first; plain ASCII literals do without U.
Text U(const char8_t* text) { return Cp1254FromUtf8(text); }

// Only a field closed by a bar counts, and all three arguments change in place. A value is taken
// up to 254 bytes: at 255 the old value stays and the bytes are left in the reply, while 300 bytes
// leave just 255 there. The limit does not hold for the status, which is taken whole at 300.
TEST(SplitSignInReply, FieldsStatusValueAndTheCut) {
  const Text v254(254, 'v'), v255(255, 'v'), long300(300, 's');
  struct Case {
    const char* name;
    Text reply;
    Text status, value, rest;
  };
  // Status and value start as "old-status" / "old-value" in every case.
  const Case cases[] = {
      {"ok and session", "OK|S-1|", "OK", "S-1", ""},
      {"four fields", "OK|S-1|third|fourth|", "OK", "S-1", ""},
      {"no bar in Sonuc", "OK|", "OK", "old-value", ""},
      {"value of 254", "OK|" + v254 + "|", "OK", v254, ""},
      {"value of 255", "OK|" + v255 + "|", "OK", "old-value", v255},
      {"value of 300", "OK|" + Text(300, 'v') + "|", "OK", "old-value", v255},
      {"long status is whole", long300 + "|S-1|", long300, "S-1", ""},
      {"Sonuc ending in a bar", "OK|S-1||", "OK", "S-1", ""},
      {"error reason", U(u8"ERROR|Kullanıcı Hatası|"), "ERROR", U(u8"Kullanıcı Hatası"), ""},
      {"empty status", "|S-1|", "", "S-1", ""},
      {"text after the last bar stays", "OK|S-1|tail", "OK", "S-1", "tail"},
      {"nothing to split", "", "old-status", "old-value", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh copies per case, as the call eats the reply; the old- texts show whether an output was
    // written or left as it was.
    Text reply = c.reply, status = "old-status", value = "old-value";
    SplitSignInReply(reply, status, value);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(reply, c.rest);
  }
}

const Text kRemember = "C:\\ToviraB2B\\Brevanis\\tovirab2b";
const Text kChrome = "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe";
// The same path as kChrome, since a raw literal needs no doubled backslashes; both name one entry
// on the fake disk.
const Text kChrome1 = R"(C:\Program Files (x86)\Google\Chrome\Application\chrome.exe)";
const Text kPortal = "http://portal.test/Services/Oturum.aspx?Session=";

// The procedure's part of the journal for the given trimmed inputs, under the
// wait cursor.
Journal ProcCalls(const Text& user, const Text& password) {
  return {"wait cursor", "proc close", "proc param @KulAdi=[" + user + "]", "proc param @Sifre=[" + password + "]",
          "proc open", "proc field Sonuc", "proc close", "arrow cursor"};
}

// Takes the first journal by value, so procAli can be extended in many cases without being
// changed.
Journal Then(Journal first, const Journal& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

TEST(SignIn, FlowsFromTheButtonToTheirEnd) {
  const Journal procAli = ProcCalls("ali", "gizli");
  // Expected when Sonuc is Null, has no row or is empty: the sign-in then supplies this reason
  // itself.
  const Text userError = "message " + U(u8"Girişte Hata Oluştu : Kullanıcı Hatası");
  struct Case {
    const char* name;
    std::function<void(World&)> setUp;
    Journal journal;
  };
  // The check for empty input looks at the raw text and trimming comes after: "" stops with a
  // message, three blanks pass and are sent as "". The status must be exactly OK or ERROR; "ok", "
  // OK" and "OK " end silently after the remembered sign-in. For the lost connection,
  // procAli.begin() + 2 skips "wait cursor" and "proc close", which have already happened when
  // "reopen" comes. A failed write of the remembered file keeps the answer from being acted upon,
  // a failed delete does not.
  const Case cases[] = {
      {"empty user name, even with the database not ready",
       [](World& w) { w.view.user = ""; w.state.DbReady = "H"; },
       {"message " + U(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz")}},
      {"empty password", [](World& w) { w.view.password = ""; },
       {"message " + U(u8"Lütfen Öncelikle Şifreyi Belirtiniz")}},
      {"database not ready", [](World& w) { w.state.DbReady = "H"; },
       {"box Dikkat...!!! " + U(u8"Sunucu Bağlantı Hatası."), "terminate"}},
      {"OK with a session opens the portal", [](World& w) { w.proc.sonuc = "OK|S-1"; },
       Then(procAli, {"delete " + kRemember, "shell 1234 [" + kChrome1 + "] [ --app=" + kPortal + "S-1]",
                      "terminate"})},
      {"inputs are trimmed of blanks and controls",
       [](World& w) { w.view.user = " \t ali \r\n"; w.view.password = "  gizli\x01 "; w.proc.sonuc = "x|"; },
       Then(procAli, {"delete " + kRemember})},
      {"a user name of blanks is sent empty", [](World& w) { w.view.user = "   "; w.proc.sonuc = "x"; },
       Then(ProcCalls("", "gizli"), {"delete " + kRemember})},
      {"blanks inside the password stay",
       [](World& w) { w.view.password = " gi z li "; w.proc.sonuc = "x"; },
       Then(ProcCalls("ali", "gi z li"), {"delete " + kRemember})},
      {"ERROR shows the reason after the remembered sign-in",
       [](World& w) { w.proc.sonuc = U(u8"ERROR|Şifre yanlış"); },
       Then(procAli, {"delete " + kRemember, "message " + U(u8"Girişte Hata Oluştu : Şifre yanlış")})},
      {"ERROR with the box ticked writes the file first",
       [](World& w) { w.view.ticked = true; w.proc.sonuc = "ERROR|Kilitli"; },
       Then(procAli, {"write " + kRemember, "message " + U(u8"Girişte Hata Oluştu : Kilitli")})},
      {"Null Sonuc or no row", [](World& w) { w.proc.sonuc = std::nullopt; },
       Then(procAli, {"delete " + kRemember, userError})},
      {"empty Sonuc", [](World& w) { w.proc.sonuc = ""; }, Then(procAli, {"delete " + kRemember, userError})},
      {"lower-case ok does nothing", [](World& w) { w.proc.sonuc = "ok|S-1"; },
       Then(procAli, {"delete " + kRemember})},
      {"padded OK does nothing", [](World& w) { w.proc.sonuc = " OK|S-1"; },
       Then(procAli, {"delete " + kRemember})},
      {"OK and a blank does nothing", [](World& w) { w.proc.sonuc = "OK |S-1"; },
       Then(procAli, {"delete " + kRemember})},
      {"the procedure fails when run: its words, and the window stays",
       [](World& w) { w.proc.failAt = "open"; w.proc.sonuc = "OK|S-1"; },
       {"wait cursor", "proc close", "proc param @KulAdi=[ali]", "proc param @Sifre=[gizli]", "proc open",
        "arrow cursor", "error [42883] ERROR: function sp_b2bgiris does not exist."}},
      {"the field is missing",
       [](World& w) { w.proc.failAt = "field"; w.proc.sonuc = "OK|S-1"; },
       {"wait cursor", "proc close", "proc param @KulAdi=[ali]", "proc param @Sifre=[gizli]", "proc open",
        "proc field Sonuc", "arrow cursor", "error proc_kontrol: Field 'Sonuc' not found."}},
      {"a lost connection is opened again before the procedure runs",
       [](World& w) { w.database.lost = true; w.proc.sonuc = "ERROR|x"; },
       Then({"wait cursor", "proc close", "reopen"},
            Then(Journal(procAli.begin() + 2, procAli.end()),
                 {"delete " + kRemember, "message " + U(u8"Girişte Hata Oluştu : x")}))},
      {"a failed reconnect ends the try before the procedure",
       [](World& w) { w.database.lost = true; w.database.refusesReopen = true; w.proc.sonuc = "OK|S-1"; },
       {"wait cursor", "proc close", "reopen", "arrow cursor", "error [08001] could not connect again."}},
      {"the remembered sign-in cannot be written: the answer is not acted upon",
       [](World& w) { w.view.ticked = true; w.disk.unwritable.insert(kRemember); w.proc.sonuc = "OK|S-1"; },
       Then(procAli, {"error Cannot create file \"" + kRemember + "\". Denied."})},
      {"the remembered sign-in cannot be deleted: shown, and the answer acted upon",
       [](World& w) { w.disk.files[kRemember] = "kept"; w.disk.undeletable.insert(kRemember); w.proc.sonuc = "OK|S-1"; },
       Then(procAli, {"delete failed " + kRemember, "error Cannot delete file \"" + kRemember + "\". Access is denied.",
                      "shell 1234 [" + kChrome1 + "] [ --app=" + kPortal + "S-1]", "terminate"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterHandshake();
    w.disk.files[kChrome1] = "";
    // Runs after AfterHandshake, so that a case can set DbReady back to "H".
    c.setUp(w);
    // Read after setUp, because some cases tick the box themselves.
    const bool tickedBefore = w.view.ticked;
    // Errors of the database or the disk must end as an entry in the journal and not leave the
    // click handler.
    EXPECT_NO_THROW(w.presenter.btn_girisClick());
    EXPECT_EQ(w.journal, c.journal);
    EXPECT_FALSE(w.view.busy) << "the wait cursor stays on";
    EXPECT_EQ(w.view.ticked, tickedBefore) << "the box stays as the user set it";
  }
}

// Status and value are never cleared: a reply that lacks a field leaves the
// value of the attempt before.
TEST(SignIn, EarlierValuesAreKeptBetweenAttempts) {
  World w;
  w.AfterHandshake();
  w.disk.files[kChrome] = "";
  // No bar closes this Sonuc, yet its last field is taken. SplitSignInReply would leave it in the
  // reply, so a bar has to be added before the split.
  w.proc.sonuc = "ERROR|first reason";
  w.presenter.btn_girisClick();
  EXPECT_EQ(w.state.SignInStatus, "ERROR");
  EXPECT_EQ(w.state.SignInValue, "first reason");

  w.journal.clear();
  // One byte over the 254 a value may have: the status is replaced, "first reason" stays, and the
  // 255 bytes remain in SignInReply.
  w.proc.sonuc = "OK|" + Text(255, 'v');
  w.presenter.btn_girisClick();
  EXPECT_EQ(w.state.SignInStatus, "OK");
  EXPECT_EQ(w.state.SignInValue, "first reason");
  EXPECT_EQ(w.state.SignInReply, Text(255, 'v'));
  // Without this, size() - 2 would wrap round on a shorter journal.
  ASSERT_GE(w.journal.size(), 2u);
  // The entry before "terminate". This address, with a blank in it, is expected in quotes; the one
  // with S-1 in the table above goes out bare.
  EXPECT_EQ(w.journal[w.journal.size() - 2], "shell 1234 [" + kChrome + "] [ --app=\"" + kPortal + "first reason\"]");
  EXPECT_TRUE(w.app.Terminated());
}

// A failure leaves the window open; the next press runs the whole sign-in anew.
TEST(SignIn, AFailedAttemptCanBeRetried) {
  World w;
  w.AfterHandshake();
  w.disk.files[kChrome] = "";
  w.proc.failAt = "open";
  w.presenter.btn_girisClick();
  ASSERT_EQ(w.messages.Errors().size(), 1u);
  w.proc.failAt.clear();
  w.proc.sonuc = "OK|S-2";
  w.journal.clear();
  w.presenter.btn_girisClick();
  // Index 0 is the wait cursor. A run that fails at "open" writes no closing "proc close", so the
  // next one has to begin with it.
  EXPECT_EQ(w.journal.at(1), "proc close");
  EXPECT_EQ(w.state.SignInValue, "S-2");
  EXPECT_TRUE(w.app.Terminated());
}

}  // namespace
