/*
 * The doubles stand behind the interfaces a LauncherContext carries, and World builds one of each
 * around a shared Journal. Code under test runs through ctx, and calls with an effect append a
 * line of text that a test can compare afterwards. What gets no line is kept as public state, such
 * as the asked paths, the busy flag and the tick, and can be set beforehand to script a case. Proc
 * reads the same View the context holds, which ties its open line to the window's busy state.
 */
#pragma once
// Doubles of the platform for the sign-in and the browser launch. Every call
// that has an effect is written to one journal, so a test sees the order of
// the procedure calls, the remembered sign-in, the messages and the launch.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Context.h"
#include "local/Scrambler.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DataProtection.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "ui/LoginView.h"

namespace signin_doubles {

using Journal = std::vector<std::string>;

class View : public ILoginView {
 public:
  explicit View(Journal& journal) : journal_(journal) {}
  std::function<void()> onRememberClick;

  Text UserName() const override { return user; }
  void SetUserName(const Text& text) override { user = text; }
  Text Password() const override { return password; }
  void SetPassword(const Text& text) override { password = text; }
  bool RememberTicked() const override { return ticked; }
  // Acts like a check box whose click handler also runs when code changes the tick. The value is
  // stored first, so the handler sees the new state, and the early return keeps a handler that
  // sets the same value from starting itself again. Writing `ticked` directly skips the handler.
  void SetRememberTicked(bool value) override {
    if (value == ticked) return;
    ticked = value;
    if (onRememberClick) onRememberClick();
  }
  int RememberTag() const override { return tag; }
  void SetRememberTag(int value) override { tag = value; }
  bool ChromeChecked() const override { return chrome; }
  bool MozillaChecked() const override { return mozilla; }
  void FocusCheckedBrowser() override {}
  void PostTab() override {}
  void Close() override { journal_.push_back("close window"); }
  void SetBusy(bool value) override { busy = value; }
  // 0x4d2 is 1234 in decimal, and Shell writes the owner in decimal, so a launch owned by this
  // window starts with "shell 1234" in the journal.
  std::uintptr_t Handle() const override { return 0x4d2; }

  Text user, password;
  bool ticked = false;
  int tag = 0;
  bool chrome = true, mozilla = false;
  bool busy = false;

 private:
  Journal& journal_;
};

class Messages : public IMessages {
 public:
  explicit Messages(Journal& journal) : journal_(journal) {}
  void CaptionedBox(const Text& text, const Text& caption) override {
    journal_.push_back("box " + caption + " " + text);
  }
  void ShowMessage(const Text& text) override { journal_.push_back("message " + text); }
  void ErrorBox(const Text& text) override { journal_.push_back("error " + text); }

 private:
  Journal& journal_;
};

class Application : public IApplication {
 public:
  explicit Application(Journal& journal) : journal_(journal) {}
  // Returns to the caller, so statements after the call still run and their effects follow
  // "terminate" in the journal.
  void Terminate() override {
    terminated = true;
    journal_.push_back("terminate");
  }
  bool Terminated() const override { return terminated; }
  Text ProgramFilePath() const override { return "C:\\Apps\\Launcher\\ToviraB2b.exe"; }
  bool terminated = false;

 private:
  Journal& journal_;
};

class Clock : public IClock {
 public:
  // Increments before returning: from the initial 7 the seeds are 8, 9, 10, so consecutive reads
  // differ and a run repeats exactly.
  std::uint32_t SeedValue() override { return ++value; }
  std::uint32_t value = 7;
};

// Files that exist are listed; writing one listed in `unwritable` fails.
class Files : public IFileSystem {
 public:
  explicit Files(Journal& journal) : journal_(journal) {}
  bool DirectoryExists(const Text&) override { return true; }
  // Lookups go to `asked` and not to the journal, so they do not disturb the order of effects
  // there.
  bool FileExists(const Text& path) override {
    asked.push_back(path);
    return existing.count(path) != 0;
  }
  bool MakeDirectory(const Text&) override { return true; }
  // The line is written even when the file is not there; only the result, false, tells the
  // difference.
  bool RemoveFile(const Text& path) override {
    journal_.push_back("delete " + path);
    return existing.erase(path) != 0;
  }
  Text ReadFile(const Text& path) override { throw PlatformError("Cannot open file \"" + path + "\".", "CreateFileW", 2); }
  // A refused write throws before the journal and `existing` change, so a "write" line means the
  // write succeeded. The content is dropped.
  void WriteFile(const Text& path, const Text&) override {
    if (unwritable.count(path)) throw PlatformError("Cannot create file \"" + path + "\". Access is denied", "CreateFileW", 5);
    journal_.push_back("write " + path);
    existing.insert(path);
  }

  std::set<Text> existing, unwritable;
  std::vector<Text> asked;

 private:
  Journal& journal_;
};

class Protection : public IDataProtection {
 public:
  // The result is predictable yet differs from the input: "ali" becomes "sealed:ila". Unprotect
  // does not reverse it and answers nullopt for any input.
  Text Protect(const Text& plain) override { return "sealed:" + Text(plain.rbegin(), plain.rend()); }
  std::optional<Text> Unprotect(const Text&) override { return std::nullopt; }
};

class Http : public IHttpClient {
 public:
  Text Get(const Text&) override { throw HttpError("not used here"); }
};

class Connection : public IDatabaseConnection {
 public:
  void Open(const std::u16string&) override {}
  bool IsOpen() const override { return true; }
};

// Answers every Open with `sonuc`; fails at the named call when asked to.
class Proc : public IStoredProc {
 public:
  Proc(Journal& journal, const View& view) : journal_(journal), view_(view) {}
  void Close() override { journal_.push_back("proc close"); }
  void SetParam(const std::string& name, const Text& value) override {
    journal_.push_back("proc param " + name + "=[" + value + "]");
  }
  // The line comes before the scripted failure, so a failed open still shows in the order of
  // calls. The view is read at this moment, not at construction.
  void Open() override {
    journal_.push_back(std::string("proc open") + (view_.busy ? " busy" : ""));
    if (failAt == "open") throw DatabaseError("[42883] ERROR: function sp_b2bgiris does not exist", "42883");
  }
  // The name is recorded but selects nothing: whichever field is asked for, the answer is `sonuc`,
  // which is nullopt until a test sets it.
  std::optional<Text> Field(const std::string& name) override {
    journal_.push_back("proc field " + name);
    if (failAt == "field") throw DatabaseError("proc_kontrol: Field 'Sonuc' not found");
    return sonuc;
  }

  std::optional<Text> sonuc;
  std::string failAt;

 private:
  Journal& journal_;
  const View& view_;
};

class Shell : public IShell {
 public:
  explicit Shell(Journal& journal) : journal_(journal) {}
  void Open(std::uintptr_t owner, const Text& file, const Text& parameters) override {
    journal_.push_back("shell " + std::to_string(owner) + " [" + file + "] [" + parameters + "]");
  }
  Text SystemDirectory() override { return systemDirectory; }
  Text systemDirectory = "C:\\windows\\system32";

 private:
  Journal& journal_;
};

// One launcher's worth of doubles, wired into a context, signed in as far as
// the handshake goes: the database is ready and the web base is in place.
struct World {
  // Members are built in the order they stand: the journal before the doubles that keep a
  // reference to it, the view before proc, and ctx last because it is made from the others.
  Journal journal;
  TDegerler settings;
  TLauncherState state;
  View view{journal};
  Messages messages{journal};
  Application app{journal};
  Clock clock;
  RandomGenerator random;
  Files files{journal};
  Protection protection;
  Http http;
  Connection connection;
  Proc proc{journal, view};
  Shell shell{journal};
  LauncherContext ctx{settings, state, view,       messages, app,  clock, random,
                      files,    protection, http, connection, proc, shell};

  World() {
    settings.ScrambleKey = 0x70A5;
    settings.SessionPage = "Oturum.aspx";
    settings.SignInProcedure = "sp_B2bGiris";
    settings.FirmCode = "Brevanis";
    state.DataDir = "C:\\ToviraB2B\\Brevanis";
    state.DbReady = "E";
    state.SystemDrive = "C";
    // WebBase is held scrambled, so the key must already be in the settings here. A test that
    // changes the key has to scramble the address again.
    state.WebBase = ScrambleText("http://portal.test", settings.ScrambleKey);
    view.user = "ali";
    view.password = "gizli";
  }

  Text RememberFile() const { return state.DataDir + "\\tovirab2b"; }
};

}  // namespace signin_doubles
