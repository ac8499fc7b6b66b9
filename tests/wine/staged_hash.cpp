// The staged package's SHA-256 under the real CryptoAPI: staged_hash.exe
// prints {"digest": "<hex of 'abc' handed over in two blocks>",
// "failed_api": "<the api of what a failed read threw>", "kept_bytes": n},
// where n is how much more the process's heaps hold after many hashes whose
// read failed (each must let go of its provider and hash) than before.
#include <windows.h>

#include <cstdio>

#include "platform/Errors.h"
#include "platform/win32/Win32StagedPackage.h"

namespace {

// The bytes the process's heaps hand out at the moment.
unsigned long long BusyHeapBytes() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  unsigned long long total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

// A hash whose read fails after its first block, as a failed ReadFile does.
std::string FailedRead() {
  try {
    Sha256Of([](const BlockVisitor& visit) {
      visit("abc", 3);
      throw PlatformError("The read failed", "ReadFile", ERROR_READ_FAULT);
    });
  } catch (const PlatformError& error) {
    return error.Api();
  }
  return "none";
}

}  // namespace

int wmain() {
  const Text digest = Sha256Of([](const BlockVisitor& visit) {
    visit("a", 1);
    visit("bc", 2);
  });
  // The first rounds load and set up what stays loaded.
  for (int i = 0; i < 50; ++i) FailedRead();
  const unsigned long long before = BusyHeapBytes();
  std::string api;
  for (int i = 0; i < 2000; ++i) api = FailedRead();
  const unsigned long long after = BusyHeapBytes();
  std::printf("{\"digest\": \"%s\", \"failed_api\": \"%s\", \"kept_bytes\": %lld}\n", digest.c_str(), api.c_str(),
              static_cast<long long>(after) - static_cast<long long>(before));
  return 0;
}
