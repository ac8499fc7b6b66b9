#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/Wipe.h"
#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

namespace {

DWORD Attributes(const Text& path) { return GetFileAttributesW(ToWide(path).c_str()); }


// The path of the file a name leads to, links and junctions followed, as
// the system reports it; empty when the name cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
  FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return {};
  std::wstring out(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD n = GetFinalPathNameByHandleW(file.Get(), out.data(), static_cast<DWORD>(out.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.assign(n, L'\0');
  }
  return {};
}

// A name planted as a link to another file. Wine deletes and renames what a
// symbolic link leads to, not the link, so such a name is never removed:
// that would remove the other file.
bool LeadsElsewhere(const Text& path) {
  const std::wstring wide = ToWide(path);
  const std::size_t slash = wide.find_last_of(L'\\');
  if (slash == std::wstring::npos) return false;
  const std::wstring file = FinalPath(wide);
  if (file.empty()) return false;
  std::wstring own = FinalPath(wide.substr(0, slash));
  if (own.empty()) return false;
  if (own.back() != L'\\') own += L'\\';
  own += wide.substr(slash + 1);
  return CompareStringOrdinal(file.c_str(), -1, own.c_str(), -1, TRUE) != CSTR_EQUAL;
}

// The folder a name reaches, links followed, known by its handle: the volume
// and the file id stay the same whatever spelling reached it.
std::optional<FolderId> IdOfFolder(const std::wstring& path) {
  FileHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.Get(), &info)) return std::nullopt;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

Text Quoted(const Text& path) { return "\"" + path + "\""; }

PlatformError FileError(const char* what, const Text& path, const char* api, DWORD code) {
  return Win32Error(api, code, what + (" " + Quoted(path)));
}

PlatformError LinkError(const Text& path) {
  return Win32Refusal("GetFinalPathNameByHandleW", "Cannot delete file " + Quoted(path),
                      "It is a link to another file, which is left alone.");
}

}  // namespace

bool Win32FileSystem::DirectoryExists(const Text& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::FileExists(const Text& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::MakeDirectory(const Text& path) {
  return CreateDirectoryW(ToWide(path).c_str(), nullptr) != FALSE;
}

bool Win32FileSystem::RemoveFile(const Text& path) {
  return !LeadsElsewhere(path) && DeleteFileW(ToWide(path).c_str()) != FALSE;
}

void Win32FileSystem::RemoveFileOrThrow(const Text& path) {
  if (LeadsElsewhere(path)) throw LinkError(path);
  if (DeleteFileW(ToWide(path).c_str())) {
    // Wine unlinks the file only as its handle closes and drops a failure of
    // that (a folder on a read-only mount): the file is looked for again.
    if (!FileExists(path)) return;
    throw Win32Refusal("DeleteFileW", "Cannot delete file " + Quoted(path),
                       "It is still there after DeleteFileW reported it deleted.");
  }
  const DWORD code = GetLastError();
  // No file, or not even its folder: nothing is kept.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
  throw FileError("Cannot delete file", path, "DeleteFileW", code);
}

// The content may be a secret: room for the whole file is taken at once, so
// that no grown copy is left behind, and a failure wipes what was read.
Text Win32FileSystem::ReadFile(const Text& path) {
  FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw FileError("Cannot open file", path, "CreateFileW", GetLastError());
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) throw FileError("Cannot read file", path, "GetFileSizeEx", GetLastError());
  Text content;
  TextWiper wipeOnFailure(content);
  char chunk[4096];
  content.reserve(static_cast<std::size_t>(std::min<unsigned long long>(size.QuadPart, SIZE_MAX)) + 1);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
      const DWORD code = GetLastError();
      WipeBytes(chunk, sizeof chunk);
      throw FileError("Cannot read file", path, "ReadFile", code);
    }
    if (got == 0) break;
    AppendWiping(content, chunk, got);
  }
  WipeBytes(chunk, sizeof chunk);
  Text whole = std::move(content);
  return whole;
}

namespace {

// A leftover in the staging file's place goes; a link to another file is
// refused.
void ClearStagingName(const Text& staging) {
  if (LeadsElsewhere(staging)) throw LinkError(staging);
  if (DeleteFileW(ToWide(staging).c_str())) return;
  const DWORD code = GetLastError();
  if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
    throw FileError("Cannot delete file", staging, "DeleteFileW", code);
}

HANDLE CreateNew(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Under Wine a symbolic link that leads to no file is seen by no call (no
// attributes, not listed, nothing to delete through it), yet it holds its
// name: a file cannot be created new there. Windows deletes such a link by
// name.
bool HeldByDeadLink(const std::wstring& path, DWORD createCode) {
  if (createCode != ERROR_FILE_EXISTS && createCode != ERROR_ALREADY_EXISTS) return false;
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// An empty file of ours, made new beside it, is moved over the name: a
// rename replaces the link itself, and the empty file then goes as any
// leftover does.
void ReplaceDeadLink(const Text& staging) {
  const std::wstring wide = ToWide(staging);
  const std::size_t slash = wide.find_last_of(L'\\');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : wide.substr(0, slash);
  wchar_t spare[MAX_PATH];
  if (!GetTempFileNameW(folder.c_str(), L"tov", 0, spare))
    throw FileError("Cannot create file", staging, "GetTempFileNameW", GetLastError());
  if (!MoveFileExW(spare, wide.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD code = GetLastError();
    DeleteFileW(spare);
    throw FileError("Cannot replace file", staging, "MoveFileExW", code);
  }
}

FileHandle CreateStagingFile(const Text& staging) {
  const std::wstring wide = ToWide(staging);
  ClearStagingName(staging);
  FileHandle file(CreateNew(wide));
  if (file) return file;
  const DWORD code = GetLastError();
  if (!HeldByDeadLink(wide, code)) throw FileError("Cannot create file", staging, "CreateFileW", code);
  ReplaceDeadLink(staging);
  ClearStagingName(staging);
  file.Reset(CreateNew(wide));
  if (!file) throw FileError("Cannot create file", staging, "CreateFileW", GetLastError());
  return file;
}

}  // namespace

// A failed write leaves the earlier file whole: the content goes to a new
// file beside it, flushed to the disk, which then takes the old one's place
// in one step; on any failure the new file is removed. The folder may lie
// where every user of the PC can write (a drive's root): a name left in the
// staging file's place, a hard link to another file too, is removed (a link
// that leads elsewhere is refused, one that leads to no file replaced), and
// the file is created only where no name is, so the content never goes
// into another file. The rename replaces the name, never what a link at
// path leads to.
void Win32FileSystem::WriteFile(const Text& path, const Text& content) {
  const Text staging = StagingFileOf(path);
  const std::wstring stagingWide = ToWide(staging);
  FileHandle file = CreateStagingFile(staging);
  auto fail = [&](const char* what, const Text& name, const char* api) {
    const DWORD code = GetLastError();
    file.Reset();
    DeleteFileW(stagingWide.c_str());
    return FileError(what, name, api, code);
  };
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(content.size() - done);
    if (!::WriteFile(file.Get(), content.data() + done, want, &wrote, nullptr) || wrote == 0)
      throw fail("Cannot write file", staging, "WriteFile");
    done += wrote;
  }
  if (!FlushFileBuffers(file.Get())) throw fail("Cannot write file", staging, "FlushFileBuffers");
  // A close that cannot write what is left fails the save too.
  if (!CloseHandle(file.Release())) throw fail("Cannot write file", staging, "CloseHandle");
  if (!MoveFileExW(stagingWide.c_str(), ToWide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw fail("Cannot replace file", path, "MoveFileExW");
}

std::optional<FolderId> Win32FileSystem::FolderIdOf(const Text& folder) { return IdOfFolder(ToWide(folder)); }

// Where the file really lies: its final path, links followed, without its
// name.
std::optional<FolderId> Win32FileSystem::FolderIdOfFile(const Text& file) {
  const std::wstring final = FinalPath(ToWide(file));
  const std::size_t slash = final.find_last_of(L'\\');
  if (slash == std::wstring::npos) return std::nullopt;
  std::wstring folder = final.substr(0, slash);
  // "\\?\C:" alone would name the volume, not its root folder.
  if (!folder.empty() && folder.back() == L':') folder += L'\\';
  return IdOfFolder(folder);
}

std::optional<FolderId> Win32FileSystem::CurrentFolderId() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring folder(needed, L'\0');
  const DWORD written = GetCurrentDirectoryW(needed, folder.data());
  if (written == 0 || written >= needed) return std::nullopt;
  folder.resize(written);
  return IdOfFolder(folder);
}
