#include "platform/win32/Win32Update.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Install.h"
#include "platform/win32/Win32Msi.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Signature.h"
#include "platform/win32/Win32StagedPackage.h"

namespace {

// A folder that only this user (and the system) may enter, made if missing.
void MakePrivateFolder(const std::wstring& path) {
  LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
  Check("ConvertStringSecurityDescriptorToSecurityDescriptorW", ConvertStringSecurityDescriptorToSecurityDescriptorW,
        L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", SDDL_REVISION_1, descriptor.Out(), nullptr);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
  if (!CreateDirectoryW(path.c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
    throw LastWin32Error("CreateDirectoryW", FromWide(path));
}

std::wstring LocalAppData() {
  wchar_t buffer[MAX_PATH];
  const DWORD n =
      CheckFor("LOCALAPPDATA", "GetEnvironmentVariableW", GetEnvironmentVariableW, L"LOCALAPPDATA", buffer, MAX_PATH);
  if (n >= MAX_PATH) throw Win32Error("GetEnvironmentVariableW", ERROR_INSUFFICIENT_BUFFER, "LOCALAPPDATA");
  return std::wstring(buffer, n);
}

}  // namespace

bool Win32UpdatePlatform::WaitUntilFree(const char* mutexName, int ms) {
  // The launcher's mutex is not owned, only held open: it is free once no
  // process has it open any more.
  const DWORD start = GetTickCount();
  for (;;) {
    if (!KernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, mutexName))) return true;
    if (GetTickCount() - start >= static_cast<DWORD>(ms)) return false;
    Sleep(100);
  }
}

SignatureCheck Win32UpdatePlatform::OwnSignature() {
  Win32Application self;
  return CheckFileSignature(self.ProgramFilePath());
}

Text Win32UpdatePlatform::StateFolder() {
  const std::wstring programs = LocalAppData() + L"\\Tovira B2b";
  // The result is not read because the folder usually exists; if it could not be made, creating
  // the folder below it fails and throws.
  CreateDirectoryW(programs.c_str(), nullptr);
  const std::wstring mine = programs + L"\\Guncelleme-" + ToWide(firmCode_);
  MakePrivateFolder(mine);
  return FromWide(mine);
}

std::unique_ptr<IStagedPackage> Win32UpdatePlatform::Stage(const Text& extension) {
  const std::wstring folder = ToWide(StateFolder()) + L"\\indirilen";
  MakePrivateFolder(folder);
  // A run killed while it downloaded left its file; a name that leads to
  // another file is refused, never removed.
  const std::wstring path = folder + L"\\ToviraB2b-yeni" + ToWide(extension);
  Win32FileSystem().RemoveFileOrThrow(FromWide(path));
  return std::make_unique<Win32StagedPackage>(path);
}

void Win32UpdatePlatform::RemoveStagedLeftovers() {
  std::wstring folder;
  try {
    folder = ToWide(StateFolder()) + L"\\indirilen";
  } catch (const PlatformError&) {
    return;  // no state folder: nothing was left in it
  }
  // A folder that is a link (a junction, say) is not entered.
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return;
  // A link in a staged package's name stays (Wine would delete its target);
  // a package that a still running msiexec reads stays, and the next
  // staging says so.
  Win32FileSystem files;
  for (const char* name : {"\\ToviraB2b-yeni.exe", "\\ToviraB2b-yeni.msi"}) files.RemoveFile(FromWide(folder) + name);
}

std::optional<Text> Win32UpdatePlatform::InstalledByMsi(const Text& upgradeCode) {
  return MsiInstallLocation(upgradeCode);
}

void Win32UpdatePlatform::PutInPlace(IStagedPackage& package, const Text& target) {
  ReplaceFromPackage(static_cast<Win32StagedPackage&>(package), target);
}

InstallResult Win32UpdatePlatform::RunMsiexec(IStagedPackage& package, const Text& log, int ms) {
  return RunMsiexecOn(package.Path(), log, ms);
}

Text Win32UpdatePlatform::FileVersion(const Text& path) { return ReadVersionResource(ToWide(path)).fileVersion; }

bool Win32UpdatePlatform::Start(const Text& path) { return StartProgram(path); }

void Win32UpdatePlatform::StartOwnCopy(const char* lockName,
                                       const std::function<Text(std::uint32_t lock)>& parameters) {
  StartCopyOfSelf(ToWide(StateFolder()), lockName, parameters);
}
