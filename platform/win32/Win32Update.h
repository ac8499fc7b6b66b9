#pragma once
// The updater's Windows side: the staged package, its checks (CryptoAPI's
// SHA-256, Authenticode through WinVerifyTrust and the signer read with
// CryptQueryObject), Windows Installer and the file moves.
#include <cstdint>
#include <functional>

#include "platform/Update.h"

class Win32UpdatePlatform : public IUpdatePlatform {
 public:
  // `firmCode` names the updater's state folder.
  explicit Win32UpdatePlatform(Text firmCode) : firmCode_(std::move(firmCode)) {}
  bool WaitUntilFree(const char* mutexName, int ms) override;
  SignatureCheck OwnSignature() override;
  std::unique_ptr<IStagedPackage> Stage(const Text& extension) override;
  void RemoveStagedLeftovers() override;
  std::optional<Text> InstalledByMsi(const Text& upgradeCode) override;
  void PutInPlace(IStagedPackage& package, const Text& target) override;
  InstallResult RunMsiexec(IStagedPackage& package, const Text& log, int ms) override;
  Text FileVersion(const Text& path) override;
  bool Start(const Text& path) override;
  Text StateFolder() override;

  // Copies the updater's own program into the state folder (a new file,
  // compared with its own bytes and held until it runs) and starts it there,
  // with an inherited handle of the single-copy lock `lockName` and
  // `parameters(value of that handle)` after its path. Throws PlatformError.
  void StartOwnCopy(const char* lockName, const std::function<Text(std::uint32_t lock)>& parameters);

 private:
  Text firmCode_;
};

// The signature of a file as Windows checks it (also used by the tests'
// tools): WinVerifyTrust for the digest (and, on Windows, the chain), the
// signer certificate from the signature itself.
SignatureCheck CheckFileSignature(const Text& path);
