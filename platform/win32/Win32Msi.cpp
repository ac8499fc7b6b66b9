#include "platform/win32/Win32Msi.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include "base/CommandLine.h"
#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

MsiIdentity ReadMsiProperties(const std::wstring& path) {
  static const SystemCall<decltype(&MsiOpenDatabaseW)> open(L"msi.dll", "MsiOpenDatabaseW");
  static const SystemCall<decltype(&MsiDatabaseOpenViewW)> openView(L"msi.dll", "MsiDatabaseOpenViewW");
  static const SystemCall<decltype(&MsiViewExecute)> execute(L"msi.dll", "MsiViewExecute");
  static const SystemCall<decltype(&MsiViewFetch)> fetch(L"msi.dll", "MsiViewFetch");
  static const SystemCall<decltype(&MsiRecordGetStringW)> getString(L"msi.dll", "MsiRecordGetStringW");
  const Text what = FromWide(path);
  MsiHandle database;
  CheckCodeFor(what, open, path.c_str(), MSIDBOPEN_READONLY, database.Out());
  const auto property = [&](const wchar_t* name) -> Text {
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + std::wstring(name) + L"'";
    MsiHandle view;
    CheckCodeFor(what, openView, database.Get(), query.c_str(), view.Out());
    CheckCodeFor(what, execute, view.Get(), 0);
    MsiHandle record;
    const UINT fetched = fetch(view.Get(), record.Out());
    if (fetched == ERROR_NO_MORE_ITEMS) return {};
    if (fetched != ERROR_SUCCESS) throw Win32Error(fetch.Name(), fetched, what);
    // Both values are short; a longer one is shown cut, and refused.
    wchar_t value[80];
    DWORD size = 80;
    const UINT code = getString(record.Get(), 1, value, &size);
    if (code != ERROR_SUCCESS && code != ERROR_MORE_DATA) throw Win32Error(getString.Name(), code, what);
    return FromWide(std::wstring(value, code == ERROR_MORE_DATA ? 79 : size));
  };
  return MsiIdentity{property(L"UpgradeCode"), property(L"ProductVersion")};
}

std::optional<Text> MsiInstallLocation(const Text& upgradeCode) {
  if (upgradeCode.empty()) return std::nullopt;
  using Related = SystemCall<decltype(&MsiEnumRelatedProductsW)>;
  using Info = SystemCall<decltype(&MsiGetProductInfoW)>;
  std::optional<Related> related;
  std::optional<Info> info;
  try {
    related.emplace(L"msi.dll", "MsiEnumRelatedProductsW");
    info.emplace(L"msi.dll", "MsiGetProductInfoW");
  } catch (const PlatformError&) {
    return std::nullopt;  // no Windows Installer: nothing was installed by it
  }
  const std::wstring code = ToWide(upgradeCode);
  wchar_t product[39];
  if ((*related)(code.c_str(), 0, 0, product) != ERROR_SUCCESS) return std::nullopt;
  wchar_t location[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if ((*info)(product, INSTALLPROPERTY_INSTALLLOCATION, location, &size) != ERROR_SUCCESS) return Text();
  return FromWide(std::wstring(location, size));
}

InstallResult RunMsiexecOn(const Text& package, const Text& log, int ms) {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring msiexec = std::wstring(system, n) + L"\\msiexec.exe";
  // Fixed parts and paths of the updater's own, each quoted by the rule the
  // program reads them back with: nothing becomes another argument.
  std::wstring line = QuoteArgument(msiexec) + L" /i " + QuoteArgument(ToWide(package)) + L" /qb! /norestart /l*v " +
                      QuoteArgument(ToWide(log));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(msiexec.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return InstallResult{InstallResult::Kind::Failed, GetLastError()};
  const ProcessInformation process(info);
  if (WaitForSingleObject(process.Process(), static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
    return InstallResult{InstallResult::Kind::TimedOut, 0};
  DWORD code = 1;
  GetExitCodeProcess(process.Process(), &code);
  // Windows Installer's codes; Wine hands them on cut to a byte.
  const auto is = [&](DWORD full) { return code == full || code == (full & 0xFF); };
  InstallResult result{InstallResult::Kind::Failed, code};
  if (code == 0) result.kind = InstallResult::Kind::Done;
  else if (is(3010) || is(1641)) result.kind = InstallResult::Kind::RestartWanted;
  else if (is(1602)) result.kind = InstallResult::Kind::Cancelled;
  else if (is(1618)) result.kind = InstallResult::Kind::AnotherInstallRuns;
  else if (is(1625) || is(1925) || code == 740) result.kind = InstallResult::Kind::NeedsAdministrator;
  return result;
}
