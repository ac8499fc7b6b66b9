#pragma once
// The updater's Windows side, the object that ties its parts: the staged
// package and its hash (Win32StagedPackage), the signature and its signer
// (Win32Signature), Windows Installer (Win32Msi), the file moves and starts
// (Win32Install), and here the state folder and the lock's wait.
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
