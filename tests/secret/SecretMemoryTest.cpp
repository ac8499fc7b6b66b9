// No freed block holds a secret: every allocation of this program goes
// through the operators of FreedMemoryWatch.h, which look for the secret in
// each block as it is freed. A plain string that grows leaves copies behind (the check
// sees them); the secret type, grown, moved and destroyed, leaves none.
#include <string>
#include <utility>

#include "base/Secret.h"
#include "tests/secret/FreedMemoryWatch.h"

using namespace freed_memory;

int main() {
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
