// No freed block holds a secret: every allocation of this program goes
// through the operators below, which look for the secret in each block as
// it is freed. A plain string that grows leaves copies behind (the check
// sees them); the secret type, grown, moved and destroyed, leaves none.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/Secret.h"

namespace {

// The secret looked for, as bytes: its 8-bit and its UTF-16 form.
const char kSecret[] = "Gizli-Parola-7731";
unsigned char secret16[2 * (sizeof(kSecret) - 1)];
bool watching = false;
std::size_t blocksHoldingIt = 0;

bool Holds(const unsigned char* block, std::size_t size, const unsigned char* what, std::size_t length) {
  for (std::size_t i = 0; i + length <= size; ++i)
    if (std::memcmp(block + i, what, length) == 0) return true;
  return false;
}

// Each block carries its size in front of it, so that the whole of it can
// be read when it is freed.
constexpr std::size_t kFront = alignof(std::max_align_t);

void* Take(std::size_t size) {
  auto* raw = static_cast<unsigned char*>(std::malloc(size + kFront));
  if (!raw) throw std::bad_alloc();
  std::memcpy(raw, &size, sizeof size);
  return raw + kFront;
}

void Give(void* p) noexcept {
  if (!p) return;
  auto* raw = static_cast<unsigned char*>(p) - kFront;
  std::size_t size = 0;
  std::memcpy(&size, raw, sizeof size);
  if (watching) {
    const auto* block = static_cast<const unsigned char*>(p);
    if (Holds(block, size, reinterpret_cast<const unsigned char*>(kSecret), sizeof(kSecret) - 1) ||
        Holds(block, size, secret16, sizeof secret16))
      ++blocksHoldingIt;
  }
  std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace {

int failures = 0;

// Runs `use` while freed blocks are watched; returns how many held the secret.
template <class Use>
std::size_t FreedBlocksHolding(Use use) {
  blocksHoldingIt = 0;
  watching = true;
  use();
  watching = false;
  return blocksHoldingIt;
}

void Expect(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

}  // namespace

int main() {
  for (std::size_t i = 0; i + 1 < sizeof kSecret; ++i) {
    secret16[2 * i] = static_cast<unsigned char>(kSecret[i]);
    secret16[2 * i + 1] = 0;
  }
  const std::string piece = std::string("|") + kSecret + "|";
  std::u16string piece16;
  for (char c : piece) piece16 += static_cast<char16_t>(c);

  Expect(FreedBlocksHolding([&] {
           std::string plain;
           for (int round = 0; round < 200; ++round) plain += piece;
         }) > 0,
         "a plain string that grows leaves the secret in the blocks it frees (the check sees it)");

  Expect(FreedBlocksHolding([&] {
           SecretText body;
           for (int round = 0; round < 200; ++round) body.Append(piece);
           SecretText moved = std::move(body);
           SecretText assigned(std::string_view("short"));
           assigned = std::move(moved);
         }) == 0,
         "a secret grown in pieces, moved and destroyed leaves it in no freed block");

  Expect(FreedBlocksHolding([&] {
           SecretText16 text;
           for (int round = 0; round < 200; ++round) text.Append(piece16);
           text.Clear();
           text.Append(piece16);
         }) == 0,
         "the UTF-16 secret the same, also when cleared and used again");

  Expect(FreedBlocksHolding([&] {
           // Short enough for the string's inline buffer: wiped in place.
           alignas(SecretText) unsigned char room[sizeof(SecretText)];
           auto* inline_secret = new (room) SecretText(std::string_view(kSecret, 10));
           SecretText taker = std::move(*inline_secret);
           inline_secret->~SecretText();
           if (Holds(room, sizeof room, reinterpret_cast<const unsigned char*>(kSecret), 10)) ++blocksHoldingIt;
         }) == 0,
         "a short secret moved away leaves nothing in the object it left");

  return failures == 0 ? 0 : 1;
}
