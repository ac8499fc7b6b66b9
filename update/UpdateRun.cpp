#include "update/UpdateRun.h"

#include <memory>

#include "context/BuildStamp.h"
#include "context/ServiceAddress.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Update.h"
#include "context/Product.h"
#include "update/Description.h"
#include "update/Stamps.h"

namespace {

// An end of the run, thrown from the step that meets it.
struct Ended {
  UpdateOutcome outcome;
};

[[noreturn]] void End(UpdateEnd end, Text one = {}, Text two = {}) {
  throw Ended{UpdateOutcome{end, std::move(one), std::move(two), {}}};
}

// Leaves the download from inside the sink's Write; Run turns it into the Cancelled end.
struct CancelledDownload {};

constexpr int kWaitSliceMs = 500;

// A text saved by an editor that marks UTF-8 begins with the mark: read past it.
Text WithoutByteOrderMark(Text text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

// A request to the service, trimmed; its failure ends the run in words of
// its cause.
Text Request(UpdateContext& ctx, const Text& storedUrl) {
  const std::uint32_t number = DrawRequestNumber(ctx.random, ctx.clock);
  try {
    return Trim(
        WithoutByteOrderMark(ctx.http.Get(ServiceAddress(storedUrl, number, ctx.settings.ScrambleKey)).Reveal()));
  } catch (const HttpError& e) {
    switch (e.Cause()) {
      case HttpCause::Certificate: End(UpdateEnd::CertificateRefused);
      case HttpCause::Status:
      case HttpCause::Redirected: End(UpdateEnd::ServiceRefused, update_texts::StatusInWords(e.Status()));
      case HttpCause::TooLarge: End(UpdateEnd::AnswerTooLarge);
      case HttpCause::Transport:
      case HttpCause::TimedOut:
      case HttpCause::TooSlow:
      case HttpCause::BrokeOff: break;
    }
    End(UpdateEnd::ServiceUnreachable);
  } catch (...) {
    End(UpdateEnd::ServiceUnreachable);
  }
}

// The record of the last install: the package's SHA-256 and the version its
// launcher showed afterwards.
struct LastInstall {
  Text sha256, version;
};

Text RecordPath(UpdateContext& ctx) { return ctx.platform.StateFolder() + "\\son-kurulum.txt"; }

std::optional<LastInstall> ReadLastInstall(UpdateContext& ctx) {
  try {
    const Text path = RecordPath(ctx);
    if (!ctx.files.FileExists(path)) return std::nullopt;
    const Text content = ctx.files.ReadFile(path);
    const std::size_t space = content.find(' ');
    if (space == Text::npos) return std::nullopt;
    // The hash ends at the first space, so the version may hold spaces itself; Trim takes off the
    // closing line break.
    return LastInstall{content.substr(0, space), Trim(content.substr(space + 1))};
  } catch (...) {
    return std::nullopt;  // a record that cannot be read is no record
  }
}

// A failed write is let go: the install is already done by then, and without the record only the
// next run's loop check is lost.
void WriteLastInstall(UpdateContext& ctx, const LastInstall& record) {
  try {
    ctx.files.WriteFile(RecordPath(ctx), record.sha256 + " " + record.version + "\n");
  } catch (...) {
  }
}

class StagingSink : public IDownloadSink {
 public:
  StagingSink(IStagedPackage& package, std::uint64_t expected, IUpdateProgress& progress,
              CancelGate& gate)
      : package_(package), expected_(expected), progress_(progress), gate_(gate) {}

  void Begin(std::optional<std::uint64_t> announced) override {
    if (announced && *announced != expected_) End(UpdateEnd::WrongSize, DecimalText(*announced));
    progress_.Progress(0, expected_);
  }
  void Write(const char* data, std::size_t size) override {
    if (gate_.Cancelled()) throw CancelledDownload{};
    if (package_.Size() + size > expected_) End(UpdateEnd::WrongSize, DecimalText(package_.Size() + size));
    try {
      package_.Write(data, size);
    } catch (const DiskFullError&) {
      End(UpdateEnd::DiskFull);
    } catch (const LauncherError& e) {
      End(UpdateEnd::StagingFailed, e.Message());
    }
    progress_.Progress(package_.Size(), expected_);
  }

 private:
  IStagedPackage& package_;
  std::uint64_t expected_;
  IUpdateProgress& progress_;
  CancelGate& gate_;
};

void CheckCancelled(const CancelGate& gate) {
  if (gate.Cancelled()) End(UpdateEnd::Cancelled);
}

void Verify(UpdateContext& ctx, IStagedPackage& package, const PackageEntry& entry) {
  // More than described ends the download; fewer arrived when the answer,
  // without a length of its own, ended early (or the package served is not
  // the one described): neither can be told apart from here.
  if (package.Size() < entry.size) End(UpdateEnd::DownloadShort, DecimalText(package.Size()), DecimalText(entry.size));
  if (package.Size() != entry.size) End(UpdateEnd::WrongSize, DecimalText(package.Size()));
  SignatureCheck own, theirs;
  try {
    if (package.Sha256() != entry.sha256) End(UpdateEnd::WrongHash);
    own = ctx.platform.OwnSignature();
    theirs = package.Signature();
  } catch (const LauncherError& e) {
    End(UpdateEnd::VerificationFailed, e.Message());
  }
  if (theirs.kind == SignatureCheck::Kind::Invalid) End(UpdateEnd::SignatureBroken);
  if (own.kind != SignatureCheck::Kind::Valid) {
    // An unsigned updater cannot say whose a package is: trials only.
    if (!ctx.updater.AcceptUnsigned) End(UpdateEnd::UpdaterUnsigned);
    return;
  }
  if (theirs.kind == SignatureCheck::Kind::Unsigned) End(UpdateEnd::PackageUnsigned);
  if (theirs.signer != own.signer) End(UpdateEnd::SignedByOther, theirs.signerName);
}

// GUIDs as Windows Installer writes them, in either letter case.
bool SameGuid(const Text& a, const Text& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The MSI is the firm's package of the described version, read from the
// package itself: any program signed by the same certificate (another
// firm's package, say) is not installed as this one.
void CheckMsiIdentity(UpdateContext& ctx, IStagedPackage& package, const Text& version) {
  MsiIdentity identity;
  try {
    identity = package.ReadMsiIdentity();
  } catch (const PlatformError& e) {
    End(UpdateEnd::PackageOfAnotherProduct, e.Message());
  }
  if (!SameGuid(identity.upgradeCode, ctx.updater.UpgradeCode))
    End(UpdateEnd::PackageOfAnotherProduct, "UpgradeCode " + identity.upgradeCode);
  const std::optional<StampVersion> described = VersionOfStamp(version);
  const std::optional<StampVersion> packaged = ReadPackageVersion(identity.productVersion);
  if (!described || !packaged || *described != *packaged)
    End(UpdateEnd::PackageVersionMismatch, identity.productVersion,
        described ? version + " = " + VersionText(*described) : version);
}

// The launcher's own version resource carries these names and the firm code;
// the updater's (signed by the same certificate) and any other program of
// the firm carry others. Read from the staged file the run holds.
void CheckIsTheLauncher(UpdateContext& ctx, IStagedPackage& package, const Text& version) {
  const ProgramIdentity id = package.Identity();
  const bool launcher = id.productName == "Tovira B2b" && id.internalName == "ToviraB2b" &&
                        id.originalFilename == "ToviraB2b.exe" && id.comments == ctx.settings.FirmCode;
  if (launcher && id.fileVersion == version) return;
  Text found = id.originalFilename.empty() ? Text("?") : id.originalFilename;
  if (!id.comments.empty()) found += ", " + id.comments;
  if (!id.fileVersion.empty()) found += ", " + id.fileVersion;
  End(UpdateEnd::NotTheLauncher, found, version);
}

void Install(UpdateContext& ctx, IStagedPackage& package, bool byMsi, const Text& launcher) {
  if (!byMsi) {
    try {
      ctx.platform.PutInPlace(package, launcher);
    } catch (const LauncherError& e) {
      End(UpdateEnd::ReplaceFailed, e.Message());
    }
    return;
  }
  // A name of the updater's own: nothing the service sends goes on msiexec's
  // command line.
  const Text log = ctx.platform.StateFolder() + "\\msiexec.log";
  const InstallResult result = ctx.platform.RunMsiexec(package, log, kMsiexecLimitMs);
  switch (result.kind) {
    case InstallResult::Kind::Done: return;
    case InstallResult::Kind::RestartWanted: End(UpdateEnd::RestartWanted);
    case InstallResult::Kind::Cancelled: End(UpdateEnd::InstallCancelled);
    case InstallResult::Kind::AnotherInstallRuns: End(UpdateEnd::InstallerBusy);
    case InstallResult::Kind::NeedsAdministrator: End(UpdateEnd::NeedsAdministrator);
    case InstallResult::Kind::TimedOut: End(UpdateEnd::InstallTimedOut, {}, log);
    case InstallResult::Kind::Failed: End(UpdateEnd::InstallFailed, DecimalText(result.code), log);
  }
}

UpdateOutcome Run(UpdateContext& ctx, IUpdateProgress& progress, CancelGate& gate, UpdateFacts& facts) {
  progress.Step(UpdateStep::Preparing);
  progress.Progress(0, std::nullopt);
  // In slices, so that "İptal" ends the wait too.
  bool launcherEnded = false;
  for (int waited = 0; waited < kLauncherEndLimitMs && !launcherEnded && !gate.Cancelled(); waited += kWaitSliceMs)
    launcherEnded = ctx.platform.WaitUntilFree(kSingleInstanceName, kWaitSliceMs);
  CheckCancelled(gate);
  if (!launcherEnded) End(UpdateEnd::LauncherStillRunning);

  // A run killed while it wrote the new launcher beside the old one left
  // that file there. One that cannot go (a link to another file is never
  // removed) ends the run before anything is fetched in vain.
  const Text launcher = ctx.programDir + "\\ToviraB2b.exe";
  try {
    ctx.files.RemoveFileOrThrow(launcher + ".yeni");
  } catch (const LauncherError& e) {
    End(UpdateEnd::ReplaceFailed, e.Message());
  }
  ctx.platform.RemoveStagedLeftovers();

  // A version is a build stamp; anything else (a proxy's page) is never
  // shown nor used.
  const Text published = Request(ctx, ctx.settings.VersionUrl);
  if (!HasBuildStampForm(published)) End(UpdateEnd::NotAVersion);
  facts.published = published;
  CheckCancelled(gate);
  Text reason;
  const std::optional<PackageDescription> description = ReadDescription(Request(ctx, ctx.updater.UpdateInfoUrl), reason);
  if (!description) End(UpdateEnd::DescriptionUnusable, reason);
  if (description->version != published) End(UpdateEnd::DescriptionMismatch, published, description->version);

  const std::optional<Text> msiFolder = ctx.platform.InstalledByMsi(ctx.updater.UpgradeCode);
  const bool byMsi = msiFolder && SameFolder(*msiFolder, ctx.programDir);
  facts.road = byMsi ? UpdateRoad::Msi : UpdateRoad::Exe;
  const std::optional<PackageEntry>& entry = byMsi ? description->msi : description->exe;
  if (!entry) End(UpdateEnd::NoPackageForInstall, byMsi ? "MSI" : "exe");

  // Started with nothing new (by hand, or a launcher that hands off for
  // another reason): the described build is in place already.
  const Text installed = ctx.platform.FileVersion(launcher);
  facts.before = installed;
  if (installed == description->version) {
    if (!ctx.platform.Start(launcher)) End(UpdateEnd::StartFailed);
    return {};
  }

  // No loop: the package that was installed already and left another
  // version in place is not installed again.
  if (const std::optional<LastInstall> last = ReadLastInstall(ctx);
      last && last->sha256 == entry->sha256 && last->version == installed && installed != description->version)
    End(UpdateEnd::VersionNotInstalled, installed, description->version);
  // Never back to an older build (the way back is a new build of a higher
  // stamp), said before anything is fetched: Windows Installer would refuse
  // it only after the download, in a box of its own; the copied road has
  // nothing else that would.
  if (IsOlderStamp(description->version, installed))
    End(UpdateEnd::OlderThanInstalled, installed, description->version);
  CheckCancelled(gate);

  std::unique_ptr<IStagedPackage> package;
  try {
    package = ctx.platform.Stage(byMsi ? ".msi" : ".exe");
  } catch (const LauncherError& e) {
    End(UpdateEnd::StagingFailed, e.Message());
  }
  progress.Step(UpdateStep::Downloading);
  StagingSink sink(*package, entry->size, progress, gate);
  const std::int64_t limitMs = DownloadLimitMs(entry->size, ctx.requestLimitMs);
  try {
    // The described size is checked by the sink, with its own message.
    ctx.downloader.Download(entry->url, kMaxPackageBytes, static_cast<int>(limitMs), sink);
  } catch (const CancelledDownload&) {
    End(UpdateEnd::Cancelled);
  } catch (const HttpError& e) {
    switch (e.Cause()) {
      case HttpCause::Certificate: End(UpdateEnd::CertificateRefused);
      case HttpCause::TimedOut: End(UpdateEnd::DownloadStalled);
      case HttpCause::Redirected: End(UpdateEnd::PackageRedirected, DecimalText(e.Status()));
      case HttpCause::Status: End(UpdateEnd::PackageRefused, update_texts::StatusInWords(e.Status()));
      case HttpCause::TooLarge: End(UpdateEnd::WrongSize, "> " + DecimalText(kMaxPackageBytes));
      case HttpCause::TooSlow: End(UpdateEnd::DownloadTooLong, DecimalText((limitMs + 59999) / 60000));
      case HttpCause::Transport:
      case HttpCause::BrokeOff: break;
    }
    End(UpdateEnd::DownloadBroken);
  } catch (const PlatformError&) {
    End(UpdateEnd::DownloadBroken);
  }
  CheckCancelled(gate);

  progress.Step(UpdateStep::Verifying);
  progress.Progress(0, std::nullopt);
  Verify(ctx, *package, *entry);
  if (byMsi) CheckMsiIdentity(ctx, *package, description->version);
  else CheckIsTheLauncher(ctx, *package, description->version);
  if (!gate.BeginInstall()) End(UpdateEnd::Cancelled);

  progress.Step(UpdateStep::Installing);
  Install(ctx, *package, byMsi, launcher);
  package.reset();  // the staged file goes before the new launcher starts

  const Text now = ctx.platform.FileVersion(launcher);
  facts.after = now;
  WriteLastInstall(ctx, LastInstall{entry->sha256, now});
  if (now != description->version) End(UpdateEnd::VersionNotInstalled, now, description->version);
  if (!ctx.platform.Start(launcher)) End(UpdateEnd::StartFailed);
  return {};
}

}  // namespace

// Compares copies without trailing backslashes and with a-z raised: "C:\Prog\" and "c:\prog" both
// become "C:\PROG". Letters outside a-z must match exactly.
bool SameFolder(Text a, Text b) {
  const auto norm = [](Text& t) {
    while (!t.empty() && t.back() == '\\') t.pop_back();
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  };
  norm(a);
  norm(b);
  return a == b;
}

std::optional<Text> MsiInstallFolder(IUpdatePlatform& platform, const UpdaterSettingsRecord& updater) {
  std::optional<Text> folder = platform.InstalledByMsi(updater.UpgradeCode);
  if (folder && folder->empty()) return std::nullopt;
  return folder;
}

UpdateOutcome RunUpdate(UpdateContext& ctx, IUpdateProgress& progress, CancelGate& gate) {
  UpdateFacts facts;
  UpdateOutcome outcome;
  try {
    outcome = Run(ctx, progress, gate, facts);
  } catch (const Ended& ended) {
    outcome = ended.outcome;
  } catch (const LauncherError& e) {
    outcome = UpdateOutcome{UpdateEnd::StagingFailed, e.Message(), {}, {}};
  } catch (const std::exception& e) {
    // A fault of the run itself: said, not left to end the process.
    outcome = UpdateOutcome{UpdateEnd::UnexpectedFailure, e.what(), {}, {}};
  } catch (...) {
    outcome = UpdateOutcome{UpdateEnd::UnexpectedFailure, "?", {}, {}};
  }
  // An end before the launcher's version was read, or before the install
  // was done, left the launcher as it is now.
  if (facts.before.empty() || facts.after.empty()) {
    Text now;
    try {
      now = ctx.platform.FileVersion(ctx.programDir + "\\ToviraB2b.exe");
    } catch (...) {
    }
    if (facts.before.empty()) facts.before = now;
    if (facts.after.empty()) facts.after = now;
  }
  outcome.facts = std::move(facts);
  return outcome;
}

std::int64_t DownloadLimitMs(std::uint64_t size, int requestLimitMs) {
  const std::uint64_t body = size * 1000 / kSlowestBytesPerSecond;
  const std::uint64_t total = 2ull * static_cast<std::uint64_t>(requestLimitMs) + body;
  constexpr std::uint64_t kMost = 0x7FFFFFFF;  // what a wait in milliseconds can hold
  return static_cast<std::int64_t>(total < kMost ? total : kMost);
}

Text OutcomeMessage(const UpdateOutcome& outcome) {
  return update_texts::MessageWith(outcome.end, outcome.one, outcome.two);
}
