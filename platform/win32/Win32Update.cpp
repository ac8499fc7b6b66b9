#include "platform/win32/Win32Update.h"

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
#include <msi.h>
#include <msiquery.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Process.h"

namespace {

// Every DLL here but kernel32 and advapi32 is loaded from the system folder
// only, at its first use.
template <class Function>
Function RequiredFunction(const wchar_t* dll, const char* name) {
  const Function function = SystemFunction<Function>(LoadSystemLibrary(dll), name);
  if (!function) throw LastWin32Error(name);
  return function;
}

Text Hex(const BYTE* data, DWORD size) {
  static const char digits[] = "0123456789abcdef";
  Text text;
  for (DWORD i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

std::wstring Folder(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A folder that only this user (and the system) may enter, made if missing.
void MakePrivateFolder(const std::wstring& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)", SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    throw LastWin32Error("ConvertStringSecurityDescriptorToSecurityDescriptorW");
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  const BOOL made = CreateDirectoryW(path.c_str(), &attributes);
  const DWORD code = made ? 0 : GetLastError();
  LocalFree(descriptor);
  if (!made && code != ERROR_ALREADY_EXISTS) throw Win32Error("CreateDirectoryW", code, FromWide(path));
}

std::wstring LocalAppData() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
  if (n == 0) throw LastWin32Error("GetEnvironmentVariableW", "LOCALAPPDATA");
  if (n >= MAX_PATH) throw Win32Error("GetEnvironmentVariableW", ERROR_INSUFFICIENT_BUFFER, "LOCALAPPDATA");
  return std::wstring(buffer, n);
}

// msi.dll's handles, closed through its own MsiCloseHandle.
class MsiHandle {
 public:
  using Close = decltype(&MsiCloseHandle);
  MsiHandle(Close close, MSIHANDLE handle) : close_(close), handle_(handle) {}
  ~MsiHandle() {
    if (handle_) close_(handle_);
  }
  MsiHandle(const MsiHandle&) = delete;
  MsiHandle& operator=(const MsiHandle&) = delete;
  MSIHANDLE Get() const { return handle_; }

 private:
  Close close_;
  MSIHANDLE handle_;
};

// The package's UpgradeCode and ProductVersion from its Property table
// (empty when the table has no such row).
MsiIdentity ReadMsiProperties(const std::wstring& path) {
  static const auto open = RequiredFunction<decltype(&MsiOpenDatabaseW)>(L"msi.dll", "MsiOpenDatabaseW");
  static const auto openView = RequiredFunction<decltype(&MsiDatabaseOpenViewW)>(L"msi.dll", "MsiDatabaseOpenViewW");
  static const auto execute = RequiredFunction<decltype(&MsiViewExecute)>(L"msi.dll", "MsiViewExecute");
  static const auto fetch = RequiredFunction<decltype(&MsiViewFetch)>(L"msi.dll", "MsiViewFetch");
  static const auto getString = RequiredFunction<decltype(&MsiRecordGetStringW)>(L"msi.dll", "MsiRecordGetStringW");
  static const auto close = RequiredFunction<decltype(&MsiCloseHandle)>(L"msi.dll", "MsiCloseHandle");
  MSIHANDLE database = 0;
  UINT code = open(path.c_str(), MSIDBOPEN_READONLY, &database);
  if (code != ERROR_SUCCESS) throw Win32Error("MsiOpenDatabaseW", code, FromWide(path));
  const MsiHandle databaseOwner(close, database);
  const auto property = [&](const wchar_t* name) -> Text {
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + std::wstring(name) + L"'";
    MSIHANDLE view = 0;
    if ((code = openView(database, query.c_str(), &view)) != ERROR_SUCCESS)
      throw Win32Error("MsiDatabaseOpenViewW", code, FromWide(path));
    const MsiHandle viewOwner(close, view);
    if ((code = execute(view, 0)) != ERROR_SUCCESS) throw Win32Error("MsiViewExecute", code, FromWide(path));
    MSIHANDLE record = 0;
    code = fetch(view, &record);
    if (code == ERROR_NO_MORE_ITEMS) return {};
    if (code != ERROR_SUCCESS) throw Win32Error("MsiViewFetch", code, FromWide(path));
    const MsiHandle recordOwner(close, record);
    // Both values are short; a longer one is shown cut, and refused.
    wchar_t value[80];
    DWORD size = 80;
    code = getString(record, 1, value, &size);
    if (code != ERROR_SUCCESS && code != ERROR_MORE_DATA) throw Win32Error("MsiRecordGetStringW", code, FromWide(path));
    return FromWide(std::wstring(value, code == ERROR_MORE_DATA ? 79 : size));
  };
  return MsiIdentity{property(L"UpgradeCode"), property(L"ProductVersion")};
}

// The strings of a file's version resource (its first translation).
ProgramIdentity ReadIdentity(const std::wstring& path) {
  using Size = decltype(&GetFileVersionInfoSizeW);
  using Get = decltype(&GetFileVersionInfoW);
  using Query = decltype(&VerQueryValueW);
  ProgramIdentity id;
  try {
    static const auto size = RequiredFunction<Size>(L"version.dll", "GetFileVersionInfoSizeW");
    static const auto get = RequiredFunction<Get>(L"version.dll", "GetFileVersionInfoW");
    static const auto query = RequiredFunction<Query>(L"version.dll", "VerQueryValueW");
    DWORD ignored = 0;
    const DWORD bytes = size(path.c_str(), &ignored);
    if (!bytes) return id;
    std::vector<BYTE> block(bytes);
    if (!get(path.c_str(), 0, bytes, block.data())) return id;
    struct Translation { WORD language, codePage; }* translation = nullptr;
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

// The file's identity on its volume: a name that was swapped meanwhile
// shows another.
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileId& o) const { return volume == o.volume && high == o.high && low == o.low; }
};

FileId IdOf(HANDLE file, const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) throw LastWin32Error("GetFileInformationByHandle", FromWide(path));
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

class Win32StagedPackage : public IStagedPackage {
 public:
  Win32StagedPackage(std::wstring path) : path_(std::move(path)) {
    // Made anew (never an existing name: a link there is not written
    // through), with no sharing while it is written.
    file_ = FileHandle(
        CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) throw LastWin32Error("CreateFileW", FromWide(path_));
    id_ = IdOf(file_.Get(), path_);
  }
  ~Win32StagedPackage() override {
    file_ = FileHandle();
    DeleteFileW(path_.c_str());
  }

  void Write(const char* data, std::size_t size) override {
    if (sealed_) throw Win32Refusal("WriteFile", FromWide(path_), "The package was checked already");
    while (size) {
      DWORD wrote = 0;
      if (!::WriteFile(file_.Get(), data, static_cast<DWORD>(size), &wrote, nullptr) || wrote == 0) {
        const DWORD code = GetLastError();
        const PlatformError error = Win32Error("WriteFile", code, FromWide(path_));
        if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
          throw DiskFullError(error.Message(), error.Api(), error.Code());
        throw error;
      }
      data += wrote;
      size -= wrote;
      size_ += wrote;
    }
  }
  std::uint64_t Size() const override { return size_; }

  Text Sha256() override {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
      throw LastWin32Error("CryptAcquireContextW");
    HCRYPTHASH hash = 0;
    Text result;
    if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
      bool ok = true;
      ForEachBlock([&](const char* data, DWORD size) {
        ok = ok && CryptHashData(hash, reinterpret_cast<const BYTE*>(data), size, 0);
      });
      BYTE digest[32];
      DWORD length = sizeof digest;
      if (ok && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) result = Hex(digest, length);
      CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    if (result.empty()) throw LastWin32Error("CryptHashData");
    return result;
  }

  SignatureCheck Signature() override {
    Seal();
    return CheckFileSignature(FromWide(path_));
  }
  MsiIdentity ReadMsiIdentity() override {
    Seal();
    return ReadMsiProperties(path_);
  }

  // Once written, the file is held open for reading only, sharing reading
  // only: from here to the end of the install nobody can change, replace or
  // delete it, so what is checked below is what is installed.
  void Seal() {
    if (sealed_) return;
    if (!FlushFileBuffers(file_.Get())) throw LastWin32Error("FlushFileBuffers", FromWide(path_));
    file_ = FileHandle();
    file_ = FileHandle(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) throw LastWin32Error("CreateFileW", FromWide(path_));
    // The name opened again is the file written, not one put there meanwhile.
    if (!(IdOf(file_.Get(), path_) == id_)) {
      file_ = FileHandle();
      throw Win32Refusal("CreateFileW", FromWide(path_), "Another file was put in the downloaded file's place");
    }
    sealed_ = true;
  }
  Text Path() const override { return FromWide(path_); }

  // Read while it is held open without write or delete sharing: the bytes
  // checked above.
  ProgramIdentity Identity() override {
    Seal();
    return ReadIdentity(path_);
  }

  // The bytes as written, read back through the handle held.
  template <class Visit>
  void ForEachBlock(Visit visit) {
    Seal();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file_.Get(), start, nullptr, FILE_BEGIN)) throw LastWin32Error("SetFilePointerEx");
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      DWORD read = 0;
      if (!::ReadFile(file_.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
        throw LastWin32Error("ReadFile", FromWide(path_));
      if (read == 0) break;
      visit(buffer.data(), read);
    }
  }

 private:
  std::wstring path_;
  FileHandle file_;
  std::uint64_t size_ = 0;
  bool sealed_ = false;
  FileId id_;
};

// The signer certificate of a signed file, from its own signature.
bool ReadSigner(const std::wstring& path, SignatureCheck& check) {
  using QueryObject = decltype(&CryptQueryObject);
  using MsgGetParam = decltype(&CryptMsgGetParam);
  using FindCertificate = decltype(&CertFindCertificateInStore);
  using GetName = decltype(&CertGetNameStringW);
  static const auto query = RequiredFunction<QueryObject>(L"crypt32.dll", "CryptQueryObject");
  static const auto param = RequiredFunction<MsgGetParam>(L"crypt32.dll", "CryptMsgGetParam");
  static const auto find = RequiredFunction<FindCertificate>(L"crypt32.dll", "CertFindCertificateInStore");
  static const auto name = RequiredFunction<GetName>(L"crypt32.dll", "CertGetNameStringW");
  static const auto freeCert =
      RequiredFunction<decltype(&CertFreeCertificateContext)>(L"crypt32.dll", "CertFreeCertificateContext");
  static const auto closeStore = RequiredFunction<decltype(&CertCloseStore)>(L"crypt32.dll", "CertCloseStore");
  static const auto closeMsg = RequiredFunction<decltype(&CryptMsgClose)>(L"crypt32.dll", "CryptMsgClose");

  HCERTSTORE store = nullptr;
  HCRYPTMSG message = nullptr;
  DWORD encoding = 0, content = 0, format = 0;
  if (!query(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
             CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, &store, &message, nullptr))
    return false;
  bool found = false;
  DWORD size = 0;
  if (param(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size)) {
    std::vector<BYTE> info(size);
    if (param(message, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size)) {
      if (PCCERT_CONTEXT cert = find(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT,
                                     info.data(), nullptr)) {
        check.signer.assign(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded);
        wchar_t subject[256];
        const DWORD n = name(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, subject, 256);
        check.signerName = n > 1 ? FromWide(std::wstring(subject, n - 1)) : Text();
        freeCert(cert);
        found = true;
      }
    }
  }
  closeMsg(message);
  closeStore(store, 0);
  return found;
}

constexpr LONG kNoSignature = static_cast<LONG>(0x800B0100);        // TRUST_E_NOSIGNATURE
constexpr LONG kSubjectUnknown = static_cast<LONG>(0x800B0003);     // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr LONG kProviderUnknown = static_cast<LONG>(0x800B0001);    // TRUST_E_PROVIDER_UNKNOWN

}  // namespace

SignatureCheck CheckFileSignature(const Text& path) {
  using VerifyTrust = decltype(&WinVerifyTrust);
  static const auto verify = RequiredFunction<VerifyTrust>(L"wintrust.dll", "WinVerifyTrust");
  const std::wstring wide = ToWide(path);
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = wide.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG result = verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  verify(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

  SignatureCheck check;
  if (result == kNoSignature || result == kSubjectUnknown || result == kProviderUnknown) return check;
  if (result != 0) {
    check.kind = SignatureCheck::Kind::Invalid;
    check.code = static_cast<unsigned long>(result);
    return check;
  }
  check.kind = ReadSigner(wide, check) ? SignatureCheck::Kind::Valid : SignatureCheck::Kind::Invalid;
  return check;
}

bool Win32UpdatePlatform::WaitUntilFree(const char* mutexName, int ms) {
  // The launcher's mutex is not owned, only held open: it is free once no
  // process has it open any more.
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutexName);
    if (!mutex) return true;
    CloseHandle(mutex);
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
  if (upgradeCode.empty()) return std::nullopt;
  using Related = decltype(&MsiEnumRelatedProductsW);
  using Info = decltype(&MsiGetProductInfoW);
  Related related;
  Info info;
  try {
    related = RequiredFunction<Related>(L"msi.dll", "MsiEnumRelatedProductsW");
    info = RequiredFunction<Info>(L"msi.dll", "MsiGetProductInfoW");
  } catch (const PlatformError&) {
    return std::nullopt;  // no Windows Installer: nothing was installed by it
  }
  const std::wstring code = ToWide(upgradeCode);
  wchar_t product[39];
  if (related(code.c_str(), 0, 0, product) != ERROR_SUCCESS) return std::nullopt;
  wchar_t location[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (info(product, INSTALLPROPERTY_INSTALLLOCATION, location, &size) != ERROR_SUCCESS) return Text();
  return FromWide(std::wstring(location, size));
}

void Win32UpdatePlatform::PutInPlace(IStagedPackage& package, const Text& target) {
  auto& staged = static_cast<Win32StagedPackage&>(package);
  const std::wstring to = ToWide(target);
  const std::wstring beside = to + L".yeni";
  // Made anew (a link or file planted under the name is refused, never
  // written through) and shared with nobody: what is moved is what was
  // written here, from the checked bytes.
  FileHandle file(CreateFileW(beside.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file) throw LastWin32Error("CreateFileW", FromWide(beside));
  // A failure removes this file itself, through its handle, not a name.
  const auto fail = [&](const char* api) {
    const DWORD code = GetLastError();
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &gone, sizeof(gone));
    file = FileHandle();
    return Win32Error(api, code, FromWide(beside));
  };
  try {
    staged.ForEachBlock([&](const char* data, DWORD size) {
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

InstallResult Win32UpdatePlatform::RunMsiexec(IStagedPackage& package, const Text& log, int ms) {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring msiexec = std::wstring(system, n) + L"\\msiexec.exe";
  // Fixed parts and paths of the updater's own, each quoted by the rule the
  // program reads them back with: nothing becomes another argument.
  std::wstring line = QuoteArgument(msiexec) + L" /i " + QuoteArgument(ToWide(package.Path())) +
                      L" /qb! /norestart /l*v " + QuoteArgument(ToWide(log));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(msiexec.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return InstallResult{InstallResult::Kind::Failed, GetLastError()};
  CloseHandle(process.hThread);
  FileHandle owner(process.hProcess);
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0)
    return InstallResult{InstallResult::Kind::TimedOut, 0};
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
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

Text Win32UpdatePlatform::FileVersion(const Text& path) { return ReadIdentity(ToWide(path)).fileVersion; }

bool Win32UpdatePlatform::Start(const Text& path) {
  const std::wstring program = ToWide(path);
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const std::wstring folder = Folder(program);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

namespace {

std::string ReadWholeFile(HANDLE file, const std::wstring& path) {
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
      throw LastWin32Error("ReadFile", FromWide(path));
    if (read == 0) return bytes;
    bytes.append(buffer.data(), read);
  }
}

}  // namespace

void Win32UpdatePlatform::StartOwnCopy(const char* lockName,
                                       const std::function<Text(std::uint32_t lock)>& parameters) {
  Win32Application self;
  const std::wstring own = ToWide(self.ProgramFilePath());
  FileHandle source(CreateFileW(own.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!source) throw LastWin32Error("CreateFileW", FromWide(own));
  const std::string bytes = ReadWholeFile(source.Get(), own);
  source = FileHandle();

  const std::wstring folder = ToWide(StateFolder());
  const std::wstring copy = folder + L"\\ToviraB2bTm.exe";
  // An earlier run's copy has ended (this run holds the lock); a link in its
  // place goes as a link, and the copy is a new file, never an existing name.
  if (!DeleteFileW(copy.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    throw LastWin32Error("DeleteFileW", FromWide(copy));
  {
    FileHandle out(CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) throw LastWin32Error("CreateFileW", FromWide(copy));
    DWORD wrote = 0;
    if (!::WriteFile(out.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) ||
        wrote != bytes.size())
      throw LastWin32Error("WriteFile", FromWide(copy));
    if (!FlushFileBuffers(out.Get())) throw LastWin32Error("FlushFileBuffers", FromWide(copy));
  }
  // Held for reading only from here until it runs: what starts is what was
  // compared with the updater's own bytes.
  FileHandle held(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held) throw LastWin32Error("CreateFileW", FromWide(copy));
  if (ReadWholeFile(held.Get(), copy) != bytes)
    throw Win32Refusal("ReadFile", FromWide(copy), "The copy is not the updater's own program");

  // The lock goes with the copy: an inheritable handle of the same mutex,
  // open in the copy from its first instruction, so that no other updater
  // finds the lock free between this one's end and the copy's start.
  KernelHandle lock(OpenMutexA(SYNCHRONIZE, TRUE, lockName));
  if (!lock) throw LastWin32Error("OpenMutexA", lockName);
  std::wstring line = L"\"" + copy + L"\"" +
                      ToWide(parameters(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(lock.Get()))));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Its working folder is its own: nothing of the install folder stays in use.
  if (!CreateProcessW(copy.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                      &process))
    throw LastWin32Error("CreateProcessW", FromWide(copy));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}
