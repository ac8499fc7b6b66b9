#pragma once
#include <cstdint>

// The clock that seeds a pseudo-random generator.
class IClock {
 public:
  virtual ~IClock() = default;
  // Low 32 bits of the high-resolution counter, or the millisecond tick count
  // when the counter cannot be read.
  virtual std::uint32_t SeedValue() = 0;
};
