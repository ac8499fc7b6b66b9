#pragma once
// One fake for each interface the portable logic reaches. Calls whose order
// a test checks are written to one journal shared by the fakes; the rest is
// recorded on the fake itself. Behaviour a test needs to change is a public
// field.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Texts.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DataProtection.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/MemoryProtection.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "login/LoginView.h"
#include "context/Product.h"

namespace fakes {

// A secret field as a plain text, for a test's comparisons.
inline std::optional<Text> Plain(const std::optional<SecretText>& secret) {
  return secret ? std::optional<Text>(secret->Reveal()) : std::nullopt;
}

using Journal = std::vector<std::string>;

// ---------------------------------------------------------------- the window

// The window as the presenter sees it. The wait cursor goes to the journal,
// so that a test sees which calls ran under it.
class FakeLoginView : public ILoginView {
 public:
  explicit FakeLoginView(Journal& journal) : journal_(journal) {}

  Text UserName() const override { return user; }
  void SetUserName(const Text& text) override { user = text; }
  SecretText Password() const override { return SecretText(password); }
  void SetPassword(const SecretText& text) override { password = text.Reveal(); }
  bool RememberTicked() const override { return ticked; }
  void SetRememberTicked(bool value) override {
    if (value != ticked) ++changes;
    ticked = value;
  }
  bool ChromeChecked() const override { return chrome; }
  bool MozillaChecked() const override { return mozilla; }
  void FocusCheckedBrowser() override { journal_.push_back("focus browser"); }
  void Close() override { journal_.push_back("close window"); }
  void SetBusy(bool value) override {
    busy = value;
    journal_.push_back(value ? "wait cursor" : "arrow cursor");
  }
  std::uintptr_t Handle() const override { return handle; }

  Text user, password;
  bool ticked = false;
  int changes = 0;  // changes of the box's tick
  bool chrome = true, mozilla = false;
  bool busy = false;
  std::uintptr_t handle = 1234;

 private:
  Journal& journal_;
};

enum class BoxKind { Captioned, Plain, Error };

struct Box {
  BoxKind kind;
  Text text, caption;
};

class FakeMessages : public IMessages {
 public:
  explicit FakeMessages(Journal& journal) : journal_(journal) {}
  // Run while a plain message or the general error display is up.
  std::function<void(const Text&)> onShow, onError;

  void CaptionedBox(const Text& text, const Text& caption) override {
    boxes.push_back({BoxKind::Captioned, text, caption});
    journal_.push_back("box " + caption + " " + text);
  }
  void ShowMessage(const Text& text) override {
    boxes.push_back({BoxKind::Plain, text, kApplicationTitle});
    journal_.push_back("message " + text);
    if (onShow) onShow(text);
  }
  void ErrorBox(const Text& text) override {
    boxes.push_back({BoxKind::Error, text, kApplicationTitle});
    journal_.push_back("error " + text);
    if (onError) onError(text);
  }

  // The texts of the plain messages and of the error displays, in order.
  std::vector<Text> Shown() const { return TextsOf(BoxKind::Plain); }
  std::vector<Text> Errors() const { return TextsOf(BoxKind::Error); }

  std::vector<Box> boxes;  // every display, in order

 private:
  std::vector<Text> TextsOf(BoxKind kind) const {
    std::vector<Text> out;
    for (const Box& box : boxes)
      if (box.kind == kind) out.push_back(box.text);
    return out;
  }
  Journal& journal_;
};

class FakeApplication : public IApplication {
 public:
  explicit FakeApplication(Journal& journal) : journal_(journal) {}
  void Terminate() override {
    ++terminations;
    journal_.push_back("terminate");
  }
  bool Terminated() const override { return terminations > 0; }
  Text ProgramFilePath() const override { return programFile; }

  Text programFile = "C:\\Apps\\Launcher\\ToviraB2b.exe";
  int terminations = 0;

 private:
  Journal& journal_;
};

// ---------------------------------------------------------------- the machine

// Gives the listed seeds in turn, then counts on from the last one.
class ScriptedClock : public IClock {
 public:
  std::uint32_t SeedValue() override {
    ++reads;
    if (!seeds.empty()) {
      last = seeds.front();
      seeds.pop_front();
      return last;
    }
    return ++last;
  }
  std::deque<std::uint32_t> seeds;
  std::uint32_t last = 1000;
  int reads = 0;
};

// An in-memory disk. Folders and files exist when listed; the refused,
// unreadable, unwritable and undeletable sets make those calls fail.
class MemoryDisk : public IFileSystem {
 public:
  explicit MemoryDisk(Journal& journal) : journal_(journal) {}
  bool DirectoryExists(const Text& path) override {
    journal_.push_back("exists? " + path);
    return dirs.count(path) != 0;
  }
  bool FileExists(const Text& path) override { return files.count(path) != 0; }
  bool MakeDirectory(const Text& path) override {
    journal_.push_back("mkdir " + path);
    if (refusedDirs.count(path)) return false;
    dirs.insert(path);
    return true;
  }
  bool RemoveFile(const Text& path) override {
    journal_.push_back("delete " + path);
    ++deletes;
    if (undeletable.count(path)) return false;
    return files.erase(path) != 0;
  }
  void RemoveFileOrThrow(const Text& path) override {
    if (undeletable.count(path) && files.count(path)) {
      ++deletes;
      journal_.push_back("delete failed " + path);
      throw PlatformError("Cannot delete file \"" + path + "\". Access is denied.", "DeleteFileW", 5);
    }
    RemoveFile(path);
  }
  Text ReadFile(const Text& path) override {
    journal_.push_back("read " + path);
    ++reads;
    if (unreadable.count(path)) throw PlatformError("Cannot open file \"" + path + "\". In use.", "CreateFileW", 32);
    const auto found = files.find(path);
    if (found == files.end()) throw PlatformError("Cannot open file \"" + path + "\". Not found.", "CreateFileW", 2);
    return found->second;
  }
  void WriteFile(const Text& path, const Text& content) override {
    ++writes;
    if (unwritable.count(path)) throw PlatformError("Cannot create file \"" + path + "\". Denied.", "CreateFileW", 5);
    journal_.push_back("write " + path);
    files[path] = content;
  }

  // A folder is known by its text as written unless listed in sameFolderAs,
  // another spelling of the folder it names; a file lies in the folder its
  // text names unless it is a link listed in liesIn.
  std::optional<FolderId> FolderIdOf(const Text& folder) override {
    if (unopenable.count(folder)) return std::nullopt;
    const auto alias = sameFolderAs.find(folder);
    return FolderId{7, std::hash<std::string>()(alias == sameFolderAs.end() ? folder : alias->second)};
  }
  std::optional<FolderId> FolderIdOfFile(const Text& file) override {
    if (!files.count(file)) return std::nullopt;
    const auto link = liesIn.find(file);
    if (link != liesIn.end()) return FolderIdOf(link->second);
    return FolderIdOf(file.substr(0, file.find_last_of("\\/")));
  }
  std::optional<FolderId> CurrentFolderId() override {
    return currentFolder ? FolderIdOf(*currentFolder) : std::nullopt;
  }

  std::map<Text, Text> files;
  std::set<Text> dirs;
  std::set<Text> refusedDirs, unreadable, unwritable, undeletable;
  int reads = 0, writes = 0, deletes = 0;  // attempts, failed ones included
  std::map<Text, Text> sameFolderAs, liesIn;
  std::set<Text> unopenable;                               // folders that cannot be opened
  std::optional<Text> currentFolder = Text("C:\\Users\\ali");  // nullopt: it cannot be opened

 private:
  Journal& journal_;
};

// Blobs begin with a fixed 20-byte header, then the owner's letter, then the
// plain bytes turned around, so no blob holds the record in the clear.
class OwnerProtection : public IDataProtection {
 public:
  static constexpr char kHeader[] = "HDR-of-the-provider!";  // 20 bytes

  Text Protect(const Text& plain) override { return BlobFor(owner, plain); }
  std::optional<Text> Unprotect(const Text& content) override {
    const Text head = Text(kHeader) + owner;
    if (content.compare(0, head.size(), head) != 0) return std::nullopt;
    return Text(content.rbegin(), content.rend() - static_cast<std::ptrdiff_t>(head.size()));
  }
  Text BlobFor(char who, const Text& plain) {
    if (failProtect) throw PlatformError("The data protection refused.", "CryptProtectData", 87);
    return Text(kHeader) + who + Text(plain.rbegin(), plain.rend());
  }

  char owner = 'A';  // the Windows user the tests run as
  bool failProtect = false;
};

class RecordingShell : public IShell {
 public:
  struct Call {
    std::uintptr_t owner;
    Text file, parameters;
  };

  explicit RecordingShell(Journal& journal) : journal_(journal) {}
  bool Open(std::uintptr_t owner, const Text& file, const Text& parameters) override {
    calls.push_back({owner, file, parameters});
    if (fails) throw PlatformError("The shell refused to start \"" + file + "\".", "ShellExecuteW", 2);
    journal_.push_back("shell " + std::to_string(owner) + " [" + file + "] [" + parameters + "]");
    return !missing;
  }
  Text SystemDirectory() override {
    journal_.push_back("system folder?");
    return systemDirectory;
  }

  Text RegisteredAppPath(Hive hive, const Text& exeName) override {
    appPathsAsked.push_back(std::string(hive == Hive::User ? "user " : "machine ") + exeName);
    return hive == Hive::User ? userAppPath : machineAppPath;
  }
  Text SearchPathVariable() override { return searchPath; }

  bool missing = false;  // the program is not there: the shell answers that it could not start it
  Text systemDirectory = "C:\\windows\\system32";
  Text userAppPath, machineAppPath;  // App Paths\chrome.exe, empty: not registered
  Text searchPath = "C:\\windows\\system32;C:\\windows";
  std::vector<std::string> appPathsAsked;
  bool fails = false;
  std::vector<Call> calls;

 private:
  Journal& journal_;
};

// ---------------------------------------------------------------- the back office

// An answer of the configuration service: a body, or a failure of the request.
struct Answer {
  static Answer Body(Text body) { return {std::move(body), false}; }
  static Answer Failure() { return {{}, true}; }
  // A failure of the given cause (and status, for an answer's status).
  static Answer Failure(HttpCause cause, unsigned status = 0) { return {{}, true, cause, status}; }
  Text body;
  bool fails = false;
  HttpCause cause = HttpCause::Status;
  unsigned status = 500;
};

// Answers by the plain address the request begins with; an address with no
// answer finds no server.
class ScriptedService : public IHttpClient {
 public:
  std::function<void()> onGet;  // runs at every request, before it is answered

  SecretText Get(const Text& url) override {
    calls.push_back(url);
    if (onGet) onGet();
    for (const auto& [prefix, answer] : answers) {
      if (url.compare(0, prefix.size(), prefix) != 0) continue;
      if (answer.fails) throw HttpError("HTTP request failed (scripted)", answer.cause, {}, 0, answer.status);
      return SecretText(answer.body);
    }
    throw HttpError("HTTP request failed: no connection to the server could be made");
  }

  // The addresses asked that begin with the plain address.
  std::vector<Text> CallsTo(const Text& plainUrl) const {
    std::vector<Text> out;
    for (const Text& address : calls)
      if (address.compare(0, plainUrl.size(), plainUrl) == 0) out.push_back(address);
    return out;
  }

  std::map<Text, Answer> answers;
  std::vector<Text> calls;  // every address asked, in order
};

// Opens with any connection text but an empty one, unless told to refuse.
class ScriptedDatabase : public IDatabaseConnection {
 public:
  explicit ScriptedDatabase(Journal& journal) : journal_(journal) {}
  void Open(std::u16string_view connectionText) override {
    opened.emplace_back(connectionText);
    journal_.push_back("connect");
    if (connectionText.empty() || refuses) throw DatabaseError("[08001] could not connect", "08001");
    open_ = true;
  }
  bool IsOpen() const override { return open_; }
  bool IsLost() const override { return lost; }
  void Reopen() override {
    journal_.push_back("reopen");
    if (refusesReopen) throw DatabaseError("[08001] could not connect again", "08001");
    lost = false;
  }

  std::vector<std::u16string> opened;  // every attempt
  bool refuses = false;
  bool lost = false;
  bool refusesReopen = false;

 private:
  Journal& journal_;
  bool open_ = false;
};

// Seals by XOR with a byte, so a test sees that nothing lies in the clear.
class FakeMemoryProtection : public IMemoryProtection {
 public:
  std::size_t BlockSize() const override { return 16; }
  void Seal(unsigned char* data, std::size_t size) override {
    ++seals;
    for (std::size_t i = 0; i < size; ++i) data[i] ^= 0x5A;
  }
  void Unseal(unsigned char* data, std::size_t size) override {
    ++unseals;
    for (std::size_t i = 0; i < size; ++i) data[i] ^= 0x5A;
  }
  int seals = 0, unseals = 0;
};

// Answers every Open with `sonuc`; fails at the named call ("open" or
// "field") when asked to.
class ScriptedProc : public IStoredProc {
 public:
  explicit ScriptedProc(Journal& journal) : journal_(journal) {}
  void Close() override { journal_.push_back("proc close"); }
  void SetParam(const std::string& name, const SecretText& value) override {
    journal_.push_back("proc param " + name + "=[" + value.Reveal() + "]");
  }
  void Open() override {
    journal_.push_back("proc open");
    if (failAt == "open") throw DatabaseError("[42883] ERROR: function sp_b2bgiris does not exist", "42883");
  }
  std::optional<Text> Field(const std::string& name) override {
    journal_.push_back("proc field " + name);
    if (failAt == "field") throw DatabaseError("proc_kontrol: Field 'Sonuc' not found");
    return sonuc;
  }

  std::optional<Text> sonuc;
  std::string failAt;

 private:
  Journal& journal_;
};

}  // namespace fakes
