#pragma once
// A file's Authenticode signature as Windows checks it, and its signer.
#include "platform/Update.h"

// WinVerifyTrust for the digest (and, on Windows, the chain), the signer
// certificate read from the signature itself with CryptQueryObject (also
// used by the tests' tools).
SignatureCheck CheckFileSignature(const Text& path);
