#include "platform/win32/Win32Signature.h"

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

namespace {

// The signer certificate of a signed file, from its own signature.
bool ReadSigner(const std::wstring& path, SignatureCheck& check) {
  static const SystemCall<decltype(&CryptQueryObject)> query(L"crypt32.dll", "CryptQueryObject");
  static const SystemCall<decltype(&CryptMsgGetParam)> param(L"crypt32.dll", "CryptMsgGetParam");
  static const SystemCall<decltype(&CertFindCertificateInStore)> find(L"crypt32.dll", "CertFindCertificateInStore");
  static const SystemCall<decltype(&CertGetNameStringW)> name(L"crypt32.dll", "CertGetNameStringW");

  CertificateStore store;
  CryptoMessage message;
  DWORD encoding = 0, content = 0, format = 0;
  if (!query(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
             CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, store.Out(), message.Out(), nullptr))
    return false;
  DWORD size = 0;
  if (!param(message.Get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size)) return false;
  std::vector<BYTE> info(size);
  if (!param(message.Get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size)) return false;
  const Certificate cert(
      find(store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, info.data(), nullptr));
  if (!cert) return false;
  check.signer.assign(reinterpret_cast<const char*>(cert.Get()->pbCertEncoded), cert.Get()->cbCertEncoded);
  wchar_t subject[256];
  const DWORD n = name(cert.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, subject, 256);
  check.signerName = n > 1 ? FromWide(std::wstring(subject, n - 1)) : Text();
  return true;
}

constexpr LONG kNoSignature = static_cast<LONG>(0x800B0100);      // TRUST_E_NOSIGNATURE
constexpr LONG kSubjectUnknown = static_cast<LONG>(0x800B0003);   // TRUST_E_SUBJECT_FORM_UNKNOWN
constexpr LONG kProviderUnknown = static_cast<LONG>(0x800B0001);  // TRUST_E_PROVIDER_UNKNOWN

}  // namespace

SignatureCheck CheckFileSignature(const Text& path) {
  static const SystemCall<decltype(&WinVerifyTrust)> verify(L"wintrust.dll", "WinVerifyTrust");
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
