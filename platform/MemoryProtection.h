#pragma once
// A secret kept in this process's memory for later use, sealed so that a
// memory dump or the page file does not show it in the clear
// (CryptProtectMemory on Windows).
#include <cstddef>

class IMemoryProtection {
 public:
  virtual ~IMemoryProtection() = default;
  // Sizes handed to Seal and Unseal are multiples of this.
  virtual std::size_t BlockSize() const = 0;
  // In place; throw PlatformError when the platform refuses.
  virtual void Seal(unsigned char* data, std::size_t size) = 0;
  virtual void Unseal(unsigned char* data, std::size_t size) = 0;
};
