#pragma once
// Doubles of the platform for the tests of the data folder and the
// remembered sign-in: an in-memory disk, a data protection that knows whose
// blob it holds, a login window whose check box runs its handler on every
// change, and recorders for the rest.
#include <deque>
#include <functional>
#include <map>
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

namespace local_doubles {

class MemoryDisk : public IFileSystem {
 public:
  bool DirectoryExists(const Text& path) override {
    log.push_back("exists? " + path);
    return dirs.count(path) != 0;
  }
  bool FileExists(const Text& path) override { return files.count(path) != 0; }
  bool MakeDirectory(const Text& path) override {
    log.push_back("mkdir " + path);
    if (refusedDirs.count(path)) return false;
    dirs.insert(path);
    return true;
  }
  bool RemoveFile(const Text& path) override {
    log.push_back("delete " + path);
    ++deletes;
    return files.erase(path) != 0;
  }
  Text ReadFile(const Text& path) override {
    ++reads;
    if (unreadable.count(path)) throw PlatformError("Cannot open file \"" + path + "\". In use.", "CreateFileW", 32);
    return files.at(path);
  }
  void WriteFile(const Text& path, const Text& content) override {
    ++writes;
    if (unwritable.count(path)) throw PlatformError("Cannot create file \"" + path + "\". Denied.", "CreateFileW", 5);
    files[path] = content;
  }

  std::map<Text, Text> files;
  std::set<Text> dirs;
  std::set<Text> refusedDirs, unreadable, unwritable;
  std::vector<std::string> log;
  int reads = 0, writes = 0, deletes = 0;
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

  char owner = 'A';
  bool failProtect = false;
};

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

class RecordingMessages : public IMessages {
 public:
  std::function<void(const Text&)> onShow;
  void CaptionedBox(const Text& text, const Text&) override { captioned.push_back(text); }
  void ShowMessage(const Text& text) override {
    shown.push_back(text);
    if (onShow) onShow(text);
  }
  void ErrorBox(const Text& text) override { errors.push_back(text); }
  std::vector<Text> captioned, shown, errors;
};

// Like the real window: a change of the box's state runs its click handler
// after the new state is in place; setting the same state runs nothing.
class FakeLoginView : public ILoginView {
 public:
  std::function<void()> onRememberClick;

  Text UserName() const override { return user; }
  void SetUserName(const Text& text) override { user = text; }
  Text Password() const override { return password; }
  void SetPassword(const Text& text) override { password = text; }
  bool RememberTicked() const override { return ticked; }
  void SetRememberTicked(bool value) override {
    if (value == ticked) return;
    ticked = value;
    ++clicks;
    if (onRememberClick) onRememberClick();
  }
  int RememberTag() const override { return tag; }
  void SetRememberTag(int value) override { tag = value; }
  bool ChromeChecked() const override { return true; }
  bool MozillaChecked() const override { return false; }
  void FocusCheckedBrowser() override {}
  void PostTab() override {}
  void Close() override {}
  void SetBusy(bool) override {}
  std::uintptr_t Handle() const override { return 0; }

  Text user, password;
  bool ticked = false;
  int tag = 0;
  int clicks = 0;
};

class FixedApplication : public IApplication {
 public:
  void Terminate() override { terminated = true; }
  bool Terminated() const override { return terminated; }
  Text ProgramFilePath() const override { return programFile; }
  Text programFile = "C:\\Apps\\Launcher\\ToviraB2b.exe";
  bool terminated = false;
};

class UnusedHttp : public IHttpClient {
 public:
  Text Get(const Text&) override { throw HttpError("not used here"); }
};
class UnusedConnection : public IDatabaseConnection {
 public:
  void Open(const std::u16string&) override { throw DatabaseError("not used here"); }
  bool IsOpen() const override { return false; }
};
class UnusedProc : public IStoredProc {
 public:
  void Close() override {}
  void SetParam(const std::string&, const Text&) override {}
  void Open() override { throw DatabaseError("not used here"); }
  std::optional<Text> Field(const std::string&) override { return std::nullopt; }
};
class UnusedShell : public IShell {
 public:
  void Open(std::uintptr_t, const Text&, const Text&) override {}
  Text SystemDirectory() override { return {}; }
};

// One launcher's worth of doubles, wired into a context.
struct LocalStateWorld {
  TDegerler settings;
  TLauncherState state;
  FakeLoginView view;
  RecordingMessages messages;
  FixedApplication app;
  ScriptedClock clock;
  RandomGenerator random;
  MemoryDisk disk;
  OwnerProtection protection;
  UnusedHttp http;
  UnusedConnection connection;
  UnusedProc proc;
  UnusedShell shell;
  LauncherContext ctx{settings, state, view, messages, app,   clock, random,
                      disk,     protection, http, connection, proc, shell};

  explicit LocalStateWorld(std::function<void(LauncherContext&)> clickHandler = {}) {
    settings.FirmCode = "Brevanis";
    settings.ScrambleKey = 0x70A5;
    if (clickHandler) view.onRememberClick = [this, clickHandler] { clickHandler(ctx); };
  }
};

}  // namespace local_doubles
