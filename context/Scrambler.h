#pragma once
// The reversible byte scrambler and the random capital letters.
#include <cstdint>

#include "base/Secret.h"
#include "base/Texts.h"

class IClock;

// XOR of every byte with the key's high byte; the same call reveals the text.
Text ScrambleText(std::string_view text, std::uint16_t key);
// The same for a secret (a connection text), into a secret.
SecretText ScrambleText(const SecretText& text, std::uint16_t key);

// One process-wide pseudo-random generator with a single seed.
class RandomGenerator {
 public:
  void Reseed(std::uint32_t seed);
  // A whole number from 0 to bound - 1, each equally likely; bound >= 1.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint32_t Next();
  std::uint32_t state_ = 0;
};

RandomGenerator& ProcessRandom();

// Reseeds from the clock, as every group of draws starts.
void ReseedFromClock(RandomGenerator& random, IClock& clock);

// count >= 1 capital letters A..Z; reseeds the generator first.
Text RandomLetters(int count, RandomGenerator& random, IClock& clock);
