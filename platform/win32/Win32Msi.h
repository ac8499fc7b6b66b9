#pragma once
// Windows Installer for the updater: a package's own Property values, the
// product installed under an UpgradeCode, and msiexec run on a package.
#include <optional>
#include <string>

#include "platform/Update.h"

// The package's UpgradeCode and ProductVersion from its Property table
// (empty when the table has no such row). Throws PlatformError.
MsiIdentity ReadMsiProperties(const std::wstring& path);

// The install folder of the product installed under `upgradeCode` ("" when
// it has none recorded); nothing when none is installed.
std::optional<Text> MsiInstallLocation(const Text& upgradeCode);

// msiexec /i on `package`, its log at `log`, waited for `ms` at most.
InstallResult RunMsiexecOn(const Text& package, const Text& log, int ms);
