/*
 * Lets a test script an update run through public fields and then read back what happened. Bytes
 * go from the downloader's body through a sink; the ones written to a staged package collect in
 * its `bytes`, and hash and version are computed from them by replaceable functions. Putting the
 * package in place, or a finished msiexec run, copies that version into `versions`, where
 * FileVersion finds it. Staged packages write to their platform's journal, even on destruction, so
 * the platform must outlive them.
 */
#pragma once
// The doubles of the updater's platform: a scripted downloader and a
// platform that keeps the staged package in memory and writes each call to
// a journal.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Update.h"

namespace fakes {

// Delivers `body` in blocks of `block` bytes, or fails with `cause` after
// `failAfter` bytes (0: before the answer's head).
class ScriptedDownloader : public IDownloader {
 public:
  void Download(const Text& url, std::uint64_t, int totalMs, IDownloadSink& sink) override {
    urls.push_back(url);
    // Thrown before the time limit is recorded and before Begin, so `urls` then has one entry more
    // than `limits` and the sink is never called.
    if (failAfter && *failAfter == 0) throw HttpError("HTTP request failed", cause, {}, 0, status);
    limits.push_back(totalMs);
    sink.Begin(announced ? std::optional<std::uint64_t>(*announced) : std::nullopt);
    for (std::size_t at = 0; at < body.size(); at += block) {
      // Checked only at block starts, so the cut falls on a block boundary: with blocks of 100 and
      // failAfter 150, the sink gets 200 bytes before the throw. A body of 200 bytes or less would
      // end normally.
      if (failAfter && at >= *failAfter)
        throw HttpError("HTTP request failed (reading the answer)", cause, {}, 0, status);
      if (onBlock) onBlock();
      sink.Write(body.data() + at, std::min(block, body.size() - at));
    }
  }
  Text body;
  std::optional<std::uint64_t> announced;
  // Must stay above zero, since the loop advances by it.
  std::size_t block = 100;
  std::optional<std::size_t> failAfter;
  HttpCause cause = HttpCause::Transport;
  unsigned status = 0;
  std::function<void()> onBlock;
  std::vector<Text> urls;
  std::vector<int> limits;
};

class FakeUpdatePlatform : public IUpdatePlatform {
 public:
  struct Staged : IStagedPackage {
    Staged(FakeUpdatePlatform& owner) : owner_(owner) { owner_.journal.push_back("stage"); }
    ~Staged() override { owner_.journal.push_back("staged file deleted"); }
    void Write(const char* data, std::size_t size) override {
      // A write that would pass the limit is refused whole: with a limit of 250 and blocks of 100,
      // the third throws and 200 bytes stay. Reaching the limit exactly still succeeds.
      if (owner_.diskFullAt && bytes.size() + size > *owner_.diskFullAt)
        throw DiskFullError("There is not enough space on the disk.", "WriteFile", 112);
      bytes.append(data, size);
    }
    std::uint64_t Size() const override { return bytes.size(); }
    Text Sha256() override { return owner_.hashOf(bytes); }
    SignatureCheck Signature() override { return owner_.packageSignature; }
    MsiIdentity ReadMsiIdentity() override {
      if (!owner_.msiIdentity) throw PlatformError("This installation package could not be opened.", "MsiOpenDatabaseW", 1619);
      return *owner_.msiIdentity;
    }
    ProgramIdentity Identity() override {
      owner_.journal.push_back("read identity");
      ProgramIdentity id = owner_.identity;
      // Overwrites any fileVersion a test sets in `identity`; change `versionOf` or the bytes
      // instead.
      id.fileVersion = owner_.versionOf(bytes);
      return id;
    }
    Text Path() const override { return "C:\\State\\indirilen\\ToviraB2b-yeni.exe"; }
    Text bytes;
    FakeUpdatePlatform& owner_;
  };

  bool WaitUntilFree(const char* name, int) override {
    journal.push_back(std::string("wait for ") + name);
    return launcherEnds;
  }
  SignatureCheck OwnSignature() override { return ownSignature; }
  std::unique_ptr<IStagedPackage> Stage(const Text&) override { return std::make_unique<Staged>(*this); }
  void RemoveStagedLeftovers() override { ++leftoverRemovals; }
  std::optional<Text> InstalledByMsi(const Text&) override { return msiFolder; }
  void PutInPlace(IStagedPackage& package, const Text& target) override {
    journal.push_back("put in place " + target);
    // The attempt is already in the journal, but `versions` keeps the old entry.
    if (replaceFails) throw PlatformError("Access is denied.", "MoveFileExW", 5);
    versions[target] = versionOf(static_cast<Staged&>(package).bytes);
  }
  InstallResult RunMsiexec(IStagedPackage& package, const Text& log, int) override {
    journal.push_back("msiexec " + log);
    // Any other result leaves the launcher's version as it was.
    if (msiResult.kind == InstallResult::Kind::Done)
      versions[launcher] = versionOf(static_cast<Staged&>(package).bytes);
    return msiResult;
  }
  // An unknown path yields an empty text and also gains an entry in `versions`.
  Text FileVersion(const Text& path) override { return versions[path]; }
  bool Start(const Text& path) override {
    journal.push_back("start " + path);
    return true;
  }
  Text StateFolder() override { return "C:\\State"; }

  std::vector<std::string> journal;
  bool launcherEnds = true, replaceFails = false;
  SignatureCheck ownSignature, packageSignature;
  std::optional<Text> msiFolder;
  // What the staged MSI says of itself; nullopt: it cannot be read as one.
  std::optional<MsiIdentity> msiIdentity = MsiIdentity{"{UPGRADE}", "16.4.1"};
  int leftoverRemovals = 0;
  InstallResult msiResult{InstallResult::Kind::Done, 0};
  std::optional<std::size_t> diskFullAt;
  // What the staged exe's version resource names; its version from its bytes.
  ProgramIdentity identity{"Tovira B2b", "ToviraB2b", "ToviraB2b.exe", {}, "Brevanis"};
  Text launcher = "C:\\Apps\\Launcher\\ToviraB2b.exe";
  std::map<Text, Text> versions;
  // The package's "hash" and the version its launcher shows, from its bytes.
  std::function<Text(const Text&)> hashOf = [](const Text&) { return Text(64, 'a'); };
  std::function<Text(const Text&)> versionOf = [](const Text& b) { return b.substr(0, 8); };
};

}  // namespace fakes
