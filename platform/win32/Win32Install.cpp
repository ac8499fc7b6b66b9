#include "platform/win32/Win32Install.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32StagedPackage.h"

namespace {

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::string ReadWholeFile(HANDLE file, const std::wstring& path) {
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    CheckFor(FromWide(path), "ReadFile", ::ReadFile, file, buffer.data(), static_cast<DWORD>(buffer.size()), &read,
             nullptr);
    if (read == 0) return bytes;
    bytes.append(buffer.data(), read);
  }
}

}  // namespace

ProgramIdentity ReadVersionResource(const std::wstring& path) {
  ProgramIdentity id;
  try {
    static const SystemCall<decltype(&GetFileVersionInfoSizeW)> size(L"version.dll", "GetFileVersionInfoSizeW");
    static const SystemCall<decltype(&GetFileVersionInfoW)> get(L"version.dll", "GetFileVersionInfoW");
    static const SystemCall<decltype(&VerQueryValueW)> query(L"version.dll", "VerQueryValueW");
    DWORD ignored = 0;
    const DWORD bytes = size(path.c_str(), &ignored);
    if (!bytes) return id;
    std::vector<BYTE> block(bytes);
    if (!get(path.c_str(), 0, bytes, block.data())) return id;
    struct Translation {
      WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(*translation))
      return id;
    const auto value = [&](const wchar_t* name) {
      wchar_t key[96];
      wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
      wchar_t* text = nullptr;
      UINT n = 0;
      if (!query(block.data(), key, reinterpret_cast<void**>(&text), &n) || !text) return Text();
      return FromWide(std::wstring(text, n && !text[n - 1] ? n - 1 : n));
    };
    id = ProgramIdentity{value(L"ProductName"), value(L"InternalName"), value(L"OriginalFilename"),
                         value(L"FileVersion"), value(L"Comments")};
  } catch (const PlatformError&) {
  }
  return id;
}

void ReplaceFromPackage(Win32StagedPackage& package, const Text& target) {
  const std::wstring to = ToWide(target);
  const std::wstring beside = to + L".yeni";
  // Made anew (a link or file planted under the name is refused, never
  // written through) and shared with nobody: what is moved is what was
  // written here, from the checked bytes.
  FileHandle file(CheckFileFor(FromWide(beside), "CreateFileW", CreateFileW, beside.c_str(), GENERIC_WRITE | DELETE, 0,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A failure removes this file itself, through its handle, not a name.
  const auto fail = [&](const char* api) {
    const DWORD code = GetLastError();
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &gone, sizeof(gone));
    file = FileHandle();
    return Win32Error(api, code, FromWide(beside));
  };
  try {
    package.ForEachBlock([&](const char* data, DWORD size) {
      DWORD wrote = 0;
      if (!::WriteFile(file.Get(), data, size, &wrote, nullptr) || wrote != size) throw fail("WriteFile");
    });
  } catch (const PlatformError&) {
    if (file) fail("ReadFile");
    throw;
  }
  if (!FlushFileBuffers(file.Get())) throw fail("FlushFileBuffers");
  // One step, through the handle: the folder holds the old launcher or the
  // new one, never a cut one, and no other file can take the name between.
  std::vector<BYTE> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  to.copy(rename->FileName, to.size());
  if (!SetFileInformationByHandle(file.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    throw fail("SetFileInformationByHandle");
}

bool StartProgram(const Text& path) {
  const std::wstring program = ToWide(path);
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const std::wstring folder = Folder(program);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  const ProcessInformation started(info);
  return true;
}

void StartCopyOfSelf(const std::wstring& folder, const char* lockName,
                     const std::function<Text(std::uint32_t lock)>& parameters) {
  Win32Application self;
  const std::wstring own = ToWide(self.ProgramFilePath());
  FileHandle source(CheckFileFor(FromWide(own), "CreateFileW", CreateFileW, own.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  const std::string bytes = ReadWholeFile(source.Get(), own);
  source = FileHandle();

  const std::wstring copy = folder + L"\\ToviraB2bTm.exe";
  // An earlier run's copy has ended (this run holds the lock); a link in its
  // place goes as a link, and the copy is a new file, never an existing name.
  if (!DeleteFileW(copy.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    throw LastWin32Error("DeleteFileW", FromWide(copy));
  {
    FileHandle out(CheckFileFor(FromWide(copy), "CreateFileW", CreateFileW, copy.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD wrote = 0;
    if (!::WriteFile(out.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote != bytes.size())
      throw LastWin32Error("WriteFile", FromWide(copy));
    CheckFor(FromWide(copy), "FlushFileBuffers", FlushFileBuffers, out.Get());
  }
  // Held for reading only from here until it runs: what starts is what was
  // compared with the updater's own bytes.
  FileHandle held(CheckFileFor(FromWide(copy), "CreateFileW", CreateFileW, copy.c_str(), GENERIC_READ, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (ReadWholeFile(held.Get(), copy) != bytes)
    throw Win32Refusal("ReadFile", FromWide(copy), "The copy is not the updater's own program");

  // The lock goes with the copy: an inheritable handle of the same mutex,
  // open in the copy from its first instruction, so that no other updater
  // finds the lock free between this one's end and the copy's start.
  const KernelHandle lock(CheckFor(lockName, "OpenMutexA", OpenMutexA, SYNCHRONIZE, TRUE, lockName));
  std::wstring line = L"\"" + copy + L"\"" +
                      ToWide(parameters(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lock.Get()))));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // Its working folder is its own: nothing of the install folder stays in use.
  CheckFor(FromWide(copy), "CreateProcessW", CreateProcessW, copy.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
           nullptr, folder.c_str(), &startup, &info);
  const ProcessInformation started(info);
}
