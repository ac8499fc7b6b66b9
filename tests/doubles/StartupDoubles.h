/*
 * World joins scripted answers and recorders into one context: settings carry scrambled addresses,
 * Service answers requests for their plain form, and Database takes the connection text. Each
 * double keeps its own list or counter, so the order of calls within one double can be checked but
 * not the order between two of them. Service and Database read the busy flag of the World's single
 * View, which the code under test switches through SetBusy. Scripts are changed after World is
 * built and before the step runs.
 */
#pragma once
// Doubles of the platform for the startup steps (update check, handshake):
// a scripted configuration service, a scripted database, recording shell,
// messages and window. Each records what it was asked and whether the wait
// cursor was on at that moment.
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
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

namespace startup_doubles {

class View : public ILoginView {
 public:
  Text UserName() const override { return {}; }
  void SetUserName(const Text&) override {}
  Text Password() const override { return {}; }
  void SetPassword(const Text&) override {}
  bool RememberTicked() const override { return false; }
  void SetRememberTicked(bool) override {}
  int RememberTag() const override { return 0; }
  void SetRememberTag(int) override {}
  bool ChromeChecked() const override { return true; }
  bool MozillaChecked() const override { return false; }
  void FocusCheckedBrowser() override {}
  void PostTab() override {}
  void Close() override {}
  void SetBusy(bool value) override { busy = value; }
  std::uintptr_t Handle() const override { return 0x1234; }
  bool busy = false;
};

struct Box {
  Text text, caption;
};

class Messages : public IMessages {
 public:
  void CaptionedBox(const Text& text, const Text& caption) override { boxes.push_back({text, caption}); }
  // The words "plain" and "error" fill the caption for calls that have none, so a test can tell
  // from one list which kind of message was shown.
  void ShowMessage(const Text& text) override { boxes.push_back({text, "plain"}); }
  void ErrorBox(const Text& text) override { boxes.push_back({text, "error"}); }
  std::vector<Box> boxes;
};

class App : public IApplication {
 public:
  // Counts instead of setting a flag, so a second termination is noticeable. The caller goes on
  // running after it.
  void Terminate() override { ++terminations; }
  bool Terminated() const override { return terminations > 0; }
  Text ProgramFilePath() const override { return "C:\\Apps\\Launcher\\ToviraB2b.exe"; }
  int terminations = 0;
};

// Gives the seeds in turn, then repeats the last one.
class Clock : public IClock {
 public:
  // An entry is removed only while another follows it, so the last one stays: seeds 5 and 9 give
  // 5, 9, 9. With no seeds the answer is 1. `reads` also counts the repeats.
  std::uint32_t SeedValue() override {
    const std::uint32_t seed = seeds.empty() ? 1 : seeds.front();
    if (seeds.size() > 1) seeds.pop_front();
    ++reads;
    return seed;
  }
  std::deque<std::uint32_t> seeds;
  int reads = 0;
};

class NoFiles : public IFileSystem {
 public:
  bool DirectoryExists(const Text&) override { return false; }
  bool FileExists(const Text&) override { return false; }
  bool MakeDirectory(const Text&) override { return false; }
  bool RemoveFile(const Text&) override { return false; }
  Text ReadFile(const Text&) override { throw PlatformError("no files here", "ReadFile", 2); }
  void WriteFile(const Text&, const Text&) override { throw PlatformError("no files here", "WriteFile", 5); }
};

class NoProtection : public IDataProtection {
 public:
  Text Protect(const Text&) override { throw PlatformError("no protection here", "CryptProtectData", 1); }
  std::optional<Text> Unprotect(const Text&) override { return std::nullopt; }
};

// An answer of the service: a body, or a failure of the request.
struct Answer {
  static Answer Body(Text body) { return {std::move(body), false}; }
  static Answer Failure() { return {{}, true}; }
  Text body;
  bool fails = false;
};

struct HttpCall {
  Text address;
  bool busy = false;
};

// Answers by the plain address the request begins with.
class Service : public IHttpClient {
 public:
  explicit Service(const View& view) : view_(view) {}
  Text Get(const Text& url) override {
    // Recorded before an answer is looked up, so requests that fail are counted too.
    calls.push_back({url, view_.busy});
    // The map goes through its keys in sorted order and the first matching prefix wins. If one key
    // begins another, the shorter sorts first and hides the longer: "a" would answer for "ab".
    // Whatever follows the prefix in the address is ignored, and an answer is not used up, so
    // repeated requests get the same one.
    for (const auto& [prefix, answer] : answers) {
      if (url.compare(0, prefix.size(), prefix) != 0) continue;
      if (answer.fails) throw HttpError("HTTP request failed: the server answered with status 500");
      return answer.body;
    }
    throw HttpError("HTTP request failed: no connection to the server could be made");
  }
  std::map<Text, Answer> answers;
  std::vector<HttpCall> calls;

 private:
  const View& view_;
};

class Database : public IDatabaseConnection {
 public:
  explicit Database(const View& view) : view_(view) {}
  void Open(const std::u16string& connectionText) override {
    // The text and the busy flag are noted before the refusal, so a failed attempt can be examined
    // as well. `busyDuringOpen` tells only about the latest attempt. An empty text is refused even
    // when `refuses` is false.
    opened.push_back(connectionText);
    busyDuringOpen = view_.busy;
    if (connectionText.empty() || refuses) throw DatabaseError("[08001] could not connect", "08001");
    open_ = true;
  }
  bool IsOpen() const override { return open_; }
  std::vector<std::u16string> opened;
  bool refuses = false;
  bool busyDuringOpen = false;

 private:
  const View& view_;
  bool open_ = false;
};

class NoProc : public IStoredProc {
 public:
  void Close() override {}
  void SetParam(const std::string&, const Text&) override {}
  void Open() override { throw DatabaseError("not used here"); }
  std::optional<Text> Field(const std::string&) override { return std::nullopt; }
};

struct ShellCall {
  std::uintptr_t owner;
  Text file, parameters;
};

class Shell : public IShell {
 public:
  void Open(std::uintptr_t owner, const Text& file, const Text& parameters) override {
    calls.push_back({owner, file, parameters});
  }
  Text SystemDirectory() override { return "C:\\windows\\system32"; }
  std::vector<ShellCall> calls;
};

inline constexpr std::uint16_t kKey = 0x70A5;
// These addresses are plain because they serve as keys of Service's answers. TestSettings holds
// them scrambled, so a request finds its answer only after the address has been unscrambled with
// the same key. None of the three is a prefix of another, so the sorted lookup cannot confuse
// them.
inline const Text kVersionUrl = "http://127.0.0.1:18099/Config/Surum.aspx?No=";
inline const Text kConnectionUrl = "http://127.0.0.1:18099/Config/Baglanti.aspx?No=";
inline const Text kWebBaseUrl = "http://127.0.0.1:18099/Config/WebAdres.aspx?No=";

// Its ends survive the trimming of the scrambled form ('h' would not).
inline const Text kHealthyWebBase = "HTTP://portal.test/";

inline TDegerler TestSettings() {
  TDegerler s;
  s.ScrambleKey = kKey;
  s.VersionUrl = ScrambleText(kVersionUrl, kKey);
  s.ConnectionInfoUrl = ScrambleText(kConnectionUrl, kKey);
  s.WebBaseUrl = ScrambleText(kWebBaseUrl, kKey);
  s.FirmCode = "Brevanis";
  s.BuildStamp = "20160331";
  s.UpdaterAccessWord = "Tv7Kq2Xw9Lm4Pz8Rb3";
  s.SignInProcedure = "sp_B2bGiris";
  s.SessionPage = "Oturum.aspx";
  return s;
}

// The whole launcher around the startup steps, healthy unless a test says.
struct World {
  World() {
    state.ProgramDir = "C:\\Apps\\Launcher";
    state.DbReady = kNo;
    // This body is plain and equals BuildStamp in TestSettings, while the two answers below are
    // scrambled. A test that replaces one has to keep its form, and a different stamp here stands
    // for another version.
    service.answers[kVersionUrl] = Answer::Body("20160331");
    service.answers[kConnectionUrl] = Answer::Body(ScrambleText("Driver={PostgreSQL Unicode};", kKey));
    service.answers[kWebBaseUrl] = Answer::Body(ScrambleText(kHealthyWebBase, kKey));
  }
  // Matches by prefix, as Service does, and returns copies in the order of the requests; the
  // result is empty if there were none.
  std::vector<HttpCall> CallsTo(const Text& plainUrl) const {
    std::vector<HttpCall> out;
    for (const auto& call : service.calls)
      if (call.address.compare(0, plainUrl.size(), plainUrl) == 0) out.push_back(call);
    return out;
  }

  // Declaration order matters: view comes before the service and database that keep a reference to
  // it, and ctx comes after the members it is made from.
  TDegerler settings = TestSettings();
  TLauncherState state;
  View view;
  Messages messages;
  App app;
  Clock clock;
  RandomGenerator random;
  NoFiles files;
  NoProtection protection;
  Service service{view};
  Database database{view};
  NoProc proc;
  Shell shell;
  LauncherContext ctx{settings, state, view,     messages, app,   clock, random,
                      files,    protection, service, database, proc, shell};
};

}  // namespace startup_doubles
