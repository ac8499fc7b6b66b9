#pragma once
// What the updater asks of Windows beyond the launcher's interfaces: the
// download, the package held while it is checked and installed, the
// installed launcher, and the other programs' locks.
#include <cstdint>
#include <memory>
#include <optional>

#include "base/Texts.h"

// Where a download's bytes go. Write may throw to stop the download.
class IDownloadSink {
 public:
  virtual ~IDownloadSink() = default;
  // The announced length, when the answer has one.
  virtual void Begin(std::optional<std::uint64_t> announced) = 0;
  virtual void Write(const char* data, std::size_t size) = 0;
};

class IDownloader {
 public:
  virtual ~IDownloader() = default;
  // One GET with the client's rules (no redirect, a 2xx status, the
  // certificate checked). A download that stops moving for the request limit
  // fails; one that is slow but moving goes on until `totalMs` from its
  // start, then fails (HttpCause::TooSlow). More than maxBytes fails.
  // Throws HttpError.
  virtual void Download(const Text& url, std::uint64_t maxBytes, int totalMs, IDownloadSink& sink) = 0;
};

// What a program's version resource says it is (its first string table).
struct ProgramIdentity {
  Text productName, internalName, originalFilename, fileVersion, comments;
};

// An Authenticode signature as far as it can be read.
struct SignatureCheck {
  enum class Kind { Unsigned, Invalid, Valid };
  Kind kind = Kind::Unsigned;
  Text signer;            // the signer certificate's encoded bytes (Valid)
  Text signerName;        // its subject, for the message
  unsigned long code = 0; // the check's own code (Invalid)
};

// What a Windows Installer package says of itself: its Property table's
// UpgradeCode and ProductVersion.
struct MsiIdentity {
  Text upgradeCode, productVersion;
};

// The downloaded package: a file in a folder only this user can write, held
// open without write sharing from its creation to its end, so that nothing
// replaces it between the check and the install. Deleted when it ends.
class IStagedPackage {
 public:
  virtual ~IStagedPackage() = default;
  virtual void Write(const char* data, std::size_t size) = 0;  // throws PlatformError (a full disk...)
  virtual std::uint64_t Size() const = 0;
  // The SHA-256 of what was written, 64 lower-case hex digits.
  virtual Text Sha256() = 0;
  virtual SignatureCheck Signature() = 0;
  // Read from the package itself (an MSI); throws PlatformError when it
  // cannot be read as one.
  virtual MsiIdentity ReadMsiIdentity() = 0;
  // The version resource of the file held (an exe); empty fields without one.
  virtual ProgramIdentity Identity() = 0;
  virtual Text Path() const = 0;
};

// How msiexec ended.
struct InstallResult {
  enum class Kind { Done, RestartWanted, Cancelled, AnotherInstallRuns, NeedsAdministrator, Failed, TimedOut };
  Kind kind = Kind::Failed;
  unsigned long code = 0;
};

class IUpdatePlatform {
 public:
  virtual ~IUpdatePlatform() = default;
  // Waits until no process holds the named mutex, at most `ms`; true when free.
  virtual bool WaitUntilFree(const char* mutexName, int ms) = 0;
  // The updater's own signature.
  virtual SignatureCheck OwnSignature() = 0;
  // The staged package (`extension` ".exe" or ".msi"); throws PlatformError.
  virtual std::unique_ptr<IStagedPackage> Stage(const Text& extension) = 0;
  // Removes what earlier runs left in the staging folder (a run killed
  // while msiexec read its package): the staged packages' own names only,
  // never through a link (a link in such a name stays, a folder that is a
  // link is not entered). What cannot go (a package still read) stays.
  virtual void RemoveStagedLeftovers() = 0;
  // The install folder Windows Installer holds for the firm's product, when
  // one is installed (found by its UpgradeCode).
  virtual std::optional<Text> InstalledByMsi(const Text& upgradeCode) = 0;
  // Puts the package's bytes in place of `target` in one step: written
  // beside it into a file made anew (never through an existing name), then
  // that file itself moved over it. Throws PlatformError; nothing left beside.
  virtual void PutInPlace(IStagedPackage& package, const Text& target) = 0;
  // msiexec on the package, silent with basic progress, logging to `log`.
  virtual InstallResult RunMsiexec(IStagedPackage& package, const Text& log, int ms) = 0;
  // The file's version resource (its FileVersion text), empty without one.
  virtual Text FileVersion(const Text& path) = 0;
  // Starts a program with no arguments; false when it could not be started.
  virtual bool Start(const Text& path) = 0;
  // The folder of the updater's own state (the last install's record, the
  // msiexec logs), made if missing.
  virtual Text StateFolder() = 0;
};
