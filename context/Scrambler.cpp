/*
 * Masks text with a one-byte XOR and draws numbers and capital letters from a seeded generator.
 * Callers that pass ProcessRandom() share one sequence, so a reseed by one restarts it for the
 * others.
 */
#include "context/Scrambler.h"

#include "platform/Clock.h"

// Only the high byte counts: key 0x1234 gives 0x12, which turns 'A' (0x41) into 'S' (0x53) and
// back.
Text ScrambleText(std::string_view text, std::uint16_t key) {
  const auto h = static_cast<unsigned char>((key >> 8) & 0xFF);
  Text out(text);
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ h);
  return out;
}

SecretText ScrambleText(const SecretText& text, std::uint16_t key) {
  const auto h = static_cast<unsigned char>((key >> 8) & 0xFF);
  SecretText out;
  out.Reserve(text.Size());
  for (char c : text.Get()) out.Append(static_cast<char>(static_cast<unsigned char>(c) ^ h));
  return out;
}

void RandomGenerator::Reseed(std::uint32_t seed) { state_ = seed; }

// splitmix32-style step: well mixed even from close clock seeds.
std::uint32_t RandomGenerator::Next() {
  state_ += 0x9E3779B9u;
  std::uint32_t z = state_;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
  if (bound <= 1) return 0;
  // Rejection keeps every value equally likely.
  const std::uint32_t limit = static_cast<std::uint32_t>(0x100000000ull - (0x100000000ull % bound));
  for (;;) {
    const std::uint32_t r = Next();
    // For bound 26 the limit is 4294967274, so the top 22 values are drawn again. A bound that
    // divides 2^32 wraps the limit to 0, and then no draw is rejected.
    if (limit == 0 || r < limit) return r % bound;
  }
}

RandomGenerator& ProcessRandom() {
  static RandomGenerator generator;
  return generator;
}

void ReseedFromClock(RandomGenerator& random, IClock& clock) { random.Reseed(clock.SeedValue()); }

Text RandomLetters(int count, RandomGenerator& random, IClock& clock) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  ReseedFromClock(random, clock);
  Text result;
  do {
    result.push_back(kAlphabet[random.Below(26)]);
  } while (static_cast<int>(result.size()) < count);
  return result;
}
