// Every owner of a Windows handle lets go of it without changing the code
// GetLastError holds, a failed close included. Prints a FAIL line for each
// owner that changed it and "done <owners checked>".
#include <windows.h>
#include <msiquery.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

namespace {

constexpr DWORD kCode = 1234;  // not a code any of these closes reports

HANDLE NewFile() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // Not shared, and deleted when the handle closes: each case can use the same name again, and no
  // file is left behind.
  return CreateFileW((std::wstring(folder) + L"last_error_kept.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                     CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// A case whose handle could not be made shows nothing: it fails too.
int unmade = 0;
// Has to be called before SetLastError, because printing may change the code.
void Made(const char* name, bool made) {
  if (made) return;
  std::printf("FAIL %s: no handle was made\n", name);
  ++unmade;
}

CryptoProvider NewProvider() {
  CryptoProvider provider;
  // With no container name and CRYPT_VERIFYCONTEXT, no stored key is needed or made.
  CryptAcquireContextW(provider.Out(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
  return provider;
}

// A self-signed certificate made here, without a key of its own.
Certificate NewCertificate() {
  BYTE name[256];
  CERT_NAME_BLOB blob{sizeof name, name};
  // cbData goes in as the buffer's size, 256, and comes back as the encoded length, which the
  // certificate call reads.
  CertStrToNameW(X509_ASN_ENCODING, L"CN=last error kept", CERT_X500_NAME_STR, nullptr, name, &blob.cbData, nullptr);
  return Certificate(CertCreateSelfSignCertificate(0, &blob, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

int wmain() {
  // Each case makes an owner, sets the code, lets go of the handle.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"FileHandle destroyed",
       [] {
         FileHandle file(NewFile());
         // SetLastError comes last in the case: the owner's destructor runs after it, as the
         // lambda ends, and that is the step tested.
         SetLastError(kCode);
       }},
      {"FileHandle reset", [] {
         FileHandle file(NewFile());
         SetLastError(kCode);
         // The destructor still runs after Reset, on an owner already emptied; it must leave the
         // code alone too.
         file.Reset();
       }},
      // CloseHandle of a handle that is none fails and sets a code of its own.
      {"FileHandle whose close fails",
       [] {
         FileHandle file(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0)));
         // An owner that let the close's error through would leave ERROR_INVALID_HANDLE, 6, in
         // place of 1234.
         SetLastError(kCode);
       }},
      {"KernelHandle of an event",
       [] {
         KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
         SetLastError(kCode);
       }},
      {"Brush", [] {
         Brush brush(CreateSolidBrush(RGB(1, 2, 3)));
         SetLastError(kCode);
       }},
      {"MemoryDcHandle",
       [] {
         MemoryDcHandle dc(CreateCompatibleDC(nullptr));
         SetLastError(kCode);
       }},
      {"ScopedGetDc", [] {
         ScopedGetDc dc(nullptr);
         SetLastError(kCode);
       }},
      {"ProtectionOutput",
       [] {
         ProtectionOutput out;
         DATA_BLOB* blob = out.Out();
         blob->cbData = 16;
         // Filled by hand in the way CryptUnprotectData fills its output, which is freed with
         // LocalFree; hence LocalAlloc.
         blob->pbData = static_cast<BYTE*>(LocalAlloc(LMEM_ZEROINIT, 16));
         SetLastError(kCode);
       }},
      {"ProcessInformation",
       [] {
         PROCESS_INFORMATION info{};
         // GetCurrentProcess and GetCurrentThread return pseudo handles that need no closing; the
         // duplicates are real ones, so the owner gets two handles to close without a process
         // being started.
         DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &info.hProcess, 0, FALSE,
                         DUPLICATE_SAME_ACCESS);
         DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &info.hThread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS);
         ProcessInformation process(info);
         Made("ProcessInformation", process.Process() && process.Thread());
         SetLastError(kCode);
       }},
      {"LocalMemory", [] {
         LocalMemory<BYTE*> memory(static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, 16)));
         Made("LocalMemory", static_cast<bool>(memory));
         SetLastError(kCode);
       }},
      {"CryptoProvider", [] {
         CryptoProvider provider = NewProvider();
         Made("CryptoProvider", static_cast<bool>(provider));
         SetLastError(kCode);
       }},
      {"CryptoHash", [] {
         CryptoProvider provider = NewProvider();
         // Declared after its provider and so destroyed first, as a hash must go before its
         // context; the code has to survive both releases.
         CryptoHash hash;
         CryptCreateHash(provider.Get(), CALG_SHA_256, 0, 0, hash.Out());
         Made("CryptoHash", static_cast<bool>(hash));
         SetLastError(kCode);
       }},
      {"CertificateStore",
       [] {
         CertificateStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
         Made("CertificateStore", static_cast<bool>(store));
         SetLastError(kCode);
       }},
      {"CryptoMessage",
       [] {
         // CMSG_DATA takes no encoding details, so null is enough, and a message opened but never
         // fed still has a handle to close.
         CryptoMessage message(
             CryptMsgOpenToEncode(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CMSG_DATA, nullptr, nullptr, nullptr));
         Made("CryptoMessage", static_cast<bool>(message));
         SetLastError(kCode);
       }},
      {"Certificate", [] {
         Certificate certificate = NewCertificate();
         Made("Certificate", static_cast<bool>(certificate));
         SetLastError(kCode);
       }},
      {"MsiHandle", [] {
         // Static, so it outlives the lambda: its own end can't come between SetLastError and the
         // check.
         static const SystemCall<decltype(&MsiCreateRecord)> createRecord(L"msi.dll", "MsiCreateRecord");
         MsiHandle record(createRecord(1));
         Made("MsiHandle", static_cast<bool>(record));
         SetLastError(kCode);
       }},
  };
  int failed = 0;
  for (const auto& [name, run] : cases) {
    run();
    // Read straight after the case, before printf or another call can change it.
    const DWORD code = GetLastError();
    if (code != kCode) {
      std::printf("FAIL %s: the code is %lu\n", name, static_cast<unsigned long>(code));
      ++failed;
    }
  }
  // Unmade handles are subtracted as well: of 16 cases, one with a changed code and another
  // without a handle leave 14.
  std::printf("done %d\n", static_cast<int>(cases.size()) - failed - unmade);
  return failed || unmade ? 1 : 0;
}
