#pragma once
// The updater's road, from the launcher's end to the new launcher's start:
// the version text and the package description, the download, its checks,
// the install and the start. Portable: everything it reaches is handed in.
#include <atomic>
#include <cstdint>
#include <optional>

#include "context/SettingsRecord.h"
#include "context/UpdaterSettings.h"
#include "update/UpdateReport.h"
#include "update/UpdateTexts.h"

class IClock;
class IDownloader;
class IFileSystem;
class IHttpClient;
class IUpdatePlatform;
class RandomGenerator;

struct UpdateContext {
  const SettingsRecord& settings;
  const UpdaterSettingsRecord& updater;
  IHttpClient& http;
  IDownloader& downloader;
  IUpdatePlatform& platform;
  IFileSystem& files;
  RandomGenerator& random;
  IClock& clock;
  Text programDir;  // the updater's own folder, where the launcher is
  int requestLimitMs = 30000;  // the HTTP client's limit of one request
};

enum class UpdateStep { Preparing, Downloading, Verifying, Installing };

// What the window is told; called on the run's thread.
class IUpdateProgress {
 public:
  virtual ~IUpdateProgress() = default;
  virtual void Step(UpdateStep step) = 0;
  // Bytes so far, and in all when known.
  virtual void Progress(std::uint64_t done, std::optional<std::uint64_t> total) = 0;
};

// "İptal" and the install exclude each other: once the install has begun the
// run cannot be cancelled, and a cancelled run never begins it. Shared by the
// window's thread and the run's.
class CancelGate {
 public:
  // True when the run is (now) cancelled; false once the install has begun.
  bool Cancel() {
    int running = 0;
    return state_.compare_exchange_strong(running, kCancelled) || state_ == kCancelled;
  }
  bool Cancelled() const { return state_ == kCancelled; }
  // True when the install may begin (and from then on nothing cancels it).
  bool BeginInstall() {
    int running = 0;
    return state_.compare_exchange_strong(running, kInstalling);
  }

 private:
  static constexpr int kCancelled = 1, kInstalling = 2;
  std::atomic<int> state_{0};
};

struct UpdateOutcome {
  UpdateEnd end = UpdateEnd::Done;
  Text one, two;  // the message's details
  UpdateFacts facts;  // for the report: the road and the versions, as far as the run got
};

// How long the updater waits for the launcher that started it to end, and
// for msiexec.
inline constexpr int kLauncherEndLimitMs = 30 * 1000;
inline constexpr int kMsiexecLimitMs = 15 * 60 * 1000;
// The whole download's limit: twice the request limit (connecting, the
// head) and the package at 2 KiB per second, a floor below any link in use
// today (a 450 KB launcher: under 5 min; the largest package allowed, 36 h).
inline constexpr std::uint64_t kSlowestBytesPerSecond = 2048;
std::int64_t DownloadLimitMs(std::uint64_t size, int requestLimitMs);
// The single-instance lock of the launcher, and the updater's own.
inline constexpr char kUpdaterInstanceName[] = "OlvandirTm";

// Folders compare without letter case, their trailing backslashes aside.
bool SameFolder(Text a, Text b);

// The folder the firm's package was installed into, when it was.
std::optional<Text> MsiInstallFolder(IUpdatePlatform& platform, const UpdaterSettingsRecord& updater);

// The whole road. A cancel before the install ends the run with Cancelled,
// leaving nothing behind.
UpdateOutcome RunUpdate(UpdateContext& ctx, IUpdateProgress& progress, CancelGate& gate);

// The message the outcome shows; empty for Done and Cancelled.
Text OutcomeMessage(const UpdateOutcome& outcome);
