// The updater's own check of a file's Authenticode signature, as it runs
// under this Wine: signature_check.exe FILE prints
// {"kind": "unsigned"|"invalid"|"valid", "code": n, "signer": "<subject>", "signer_bytes": n}.
#include <windows.h>

#include <cstdio>

#include "platform/win32/Win32Signature.h"
#include "tests/wine/ToolJson.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const SignatureCheck check = CheckFileSignature(FromWide(argv[1]));
  const char* kind = check.kind == SignatureCheck::Kind::Valid     ? "valid"
                     : check.kind == SignatureCheck::Kind::Invalid ? "invalid"
                                                                   : "unsigned";
  std::printf("{\"kind\": \"%s\", \"code\": %lu, \"signer\": %s, \"signer_bytes\": %u}\n", kind, check.code,
              Json(ToWide(check.signerName)).c_str(), static_cast<unsigned>(check.signer.size()));
  return 0;
}
