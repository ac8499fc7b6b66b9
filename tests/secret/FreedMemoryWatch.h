#pragma once
// Replaces the allocation operators of the program that includes it (one
// file of each program does): every block freed while a check watches is
// searched for the secret, in its 8-bit and its UTF-16 form. Blocks that C
// code frees with free() (the ODBC driver manager, the driver) are not seen.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace freed_memory {

inline const char kSecret[] = "Gizli-Parola-7731";
inline constexpr std::size_t kSecretLength = sizeof(kSecret) - 1;

inline const unsigned char* Secret16() {
  static unsigned char units[2 * kSecretLength] = {};
  static const bool made = [] {
    for (std::size_t i = 0; i < kSecretLength; ++i) units[2 * i] = static_cast<unsigned char>(kSecret[i]);
    return true;
  }();
  (void)made;
  return units;
}

inline bool Holds(const unsigned char* block, std::size_t size, const unsigned char* what, std::size_t length) {
  for (std::size_t i = 0; i + length <= size; ++i)
    if (std::memcmp(block + i, what, length) == 0) return true;
  return false;
}

inline bool HoldsSecret(const void* block, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  return Holds(bytes, size, reinterpret_cast<const unsigned char*>(kSecret), kSecretLength) ||
         Holds(bytes, size, Secret16(), 2 * kSecretLength);
}

// A call may free blocks on a worker thread of its own.
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> blocksHoldingIt{0};

// Each block carries its size in front of it, so that the whole of it can
// be read when it is freed.
inline constexpr std::size_t kFront = alignof(std::max_align_t);

inline void* Take(std::size_t size) {
  auto* raw = static_cast<unsigned char*>(std::malloc(size + kFront));
  if (!raw) throw std::bad_alloc();
  std::memcpy(raw, &size, sizeof size);
  return raw + kFront;
}

inline void Give(void* p) noexcept {
  if (!p) return;
  auto* raw = static_cast<unsigned char*>(p) - kFront;
  std::size_t size = 0;
  std::memcpy(&size, raw, sizeof size);
  if (watching && HoldsSecret(p, size)) ++blocksHoldingIt;
  std::free(raw);
}

// Runs `use` while freed blocks are watched; returns how many held the secret.
template <class Use>
std::size_t FreedBlocksHolding(Use use) {
  blocksHoldingIt = 0;
  watching = true;
  use();
  watching = false;
  return blocksHoldingIt;
}

inline int failures = 0;

inline void Expect(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// A case that should leave the secret in no freed block: says how many did.
template <class Use>
void ExpectNoneHolds(const std::string& what, Use use) {
  const std::size_t holding = FreedBlocksHolding(use);
  Expect(holding == 0, what + (holding ? " (" + std::to_string(holding) + " freed blocks held it)" : ""));
}

}  // namespace freed_memory

void* operator new(std::size_t size) { return freed_memory::Take(size); }
void* operator new[](std::size_t size) { return freed_memory::Take(size); }
void operator delete(void* p) noexcept { freed_memory::Give(p); }
void operator delete[](void* p) noexcept { freed_memory::Give(p); }
void operator delete(void* p, std::size_t) noexcept { freed_memory::Give(p); }
void operator delete[](void* p, std::size_t) noexcept { freed_memory::Give(p); }
