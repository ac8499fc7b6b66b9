#pragma once
// The connection text kept for a reconnect, sealed by the platform's memory
// protection between its uses.
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "base/Wipe.h"
#include "platform/MemoryProtection.h"

// A UTF-16 text held sealed; wiped when replaced, cleared or destroyed.
class SealedText {
 public:
  explicit SealedText(IMemoryProtection& protection) : protection_(protection) {}
  ~SealedText() { Clear(); }
  SealedText(const SealedText&) = delete;
  SealedText& operator=(const SealedText&) = delete;

  void Keep(std::u16string_view text) {
    Clear();
    const std::size_t bytes = text.size() * sizeof(char16_t);
    const std::size_t block = protection_.BlockSize() ? protection_.BlockSize() : 1;
    sealed_.assign((bytes + block - 1) / block * block + (bytes == 0 ? block : 0), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      sealed_[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
      sealed_[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    units_ = text.size();
    protection_.Seal(sealed_.data(), sealed_.size());
  }

  bool Empty() const { return sealed_.empty(); }

  // The text in the clear, wiped when its holder ends.
  SecretText16 Reveal() const {
    WipingVector<unsigned char> open(sealed_.begin(), sealed_.end());
    protection_.Unseal(open.data(), open.size());
    SecretText16 text;
    text.Reserve(units_);
    for (std::size_t i = 0; i < units_; ++i)
      text.Append(static_cast<char16_t>(open[2 * i] | (open[2 * i + 1] << 8)));
    return text;
  }

  void Clear() {
    Wipe(sealed_);
    sealed_.clear();
    units_ = 0;
  }

  // What lies in memory, for tests.
  const std::vector<unsigned char>& SealedBytes() const { return sealed_; }

 private:
  static void Wipe(std::vector<unsigned char>& bytes) { WipeBytes(bytes.data(), bytes.size()); }

  IMemoryProtection& protection_;
  std::vector<unsigned char> sealed_;
  std::size_t units_ = 0;
};
