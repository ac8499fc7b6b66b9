#pragma once
// The address of one request to the configuration web service, and the
// request number it carries: what the launcher's check, its handshake and
// the updater share.
#include <cstdint>

#include "base/Texts.h"

class IClock;
class RandomGenerator;

// Request numbers are below this.
inline constexpr std::uint32_t kRequestNumberBound = 123654;

// A fresh request number: the generator reseeded from the clock, one draw.
std::uint32_t DrawRequestNumber(RandomGenerator& random, IClock& clock);

// The stored (scrambled) address with the decimal digits of the request
// number appended, the whole through ScrambleText: the plain address followed
// by the scrambled digits.
Text ServiceAddress(const Text& storedUrl, std::uint32_t requestNumber, std::uint16_t key);
