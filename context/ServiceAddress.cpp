#include "context/ServiceAddress.h"

#include "context/Scrambler.h"

std::uint32_t DrawRequestNumber(RandomGenerator& random, IClock& clock) {
  ReseedFromClock(random, clock);
  return random.Below(kRequestNumberBound);
}

Text ServiceAddress(const Text& storedUrl, std::uint32_t requestNumber, std::uint16_t key) {
  return ScrambleText(storedUrl + DecimalText(requestNumber), key);
}
