#pragma once
// A secret (a password, a connection text, a reply that carries one) held
// so that no copy of it is left behind: every block it frees, when it grows
// or ends, is wiped first, and so is its own inline buffer. It cannot be
// copied; a plain copy is made only on purpose, with Reveal.
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Wipe.h"

// The allocator of a secret's buffer: a block is wiped before it is freed.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    WipeBytes(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
  template <class U>
  bool operator!=(const WipingAllocator<U>&) const noexcept {
    return false;
  }
};

// A string or a container whose every block is wiped as it is freed, for
// the pieces a secret is read into or built from. Content short enough for
// a string's inline buffer lives in the object that holds it: in a
// container of these, that is a block the container's allocator wipes.
template <class Char>
using WipingString = std::basic_string<Char, std::char_traits<Char>, WipingAllocator<Char>>;
using WipingText16 = WipingString<char16_t>;
template <class T>
using WipingVector = std::vector<T, WipingAllocator<T>>;

template <class Char>
class BasicSecret {
 public:
  using String = std::basic_string<Char, std::char_traits<Char>, WipingAllocator<Char>>;
  using View = std::basic_string_view<Char>;

  BasicSecret() = default;
  explicit BasicSecret(View text) : text_(text.data(), text.size()) {}
  ~BasicSecret() { WipeText(text_); }
  BasicSecret(BasicSecret&& other) noexcept : text_(std::move(other.text_)) { WipeText(other.text_); }
  BasicSecret& operator=(BasicSecret&& other) noexcept {
    if (this != &other) {
      WipeText(text_);
      text_ = std::move(other.text_);
      WipeText(other.text_);
    }
    return *this;
  }
  BasicSecret(const BasicSecret&) = delete;
  BasicSecret& operator=(const BasicSecret&) = delete;

  // Grows into a new block; the old one is wiped as it is freed.
  void Append(const Char* more, std::size_t count) { text_.append(more, count); }
  void Append(View more) { text_.append(more.data(), more.size()); }
  void Append(Char unit) { text_.push_back(unit); }
  void Reserve(std::size_t count) { text_.reserve(count); }
  void Clear() { WipeText(text_); }

  View Get() const { return View(text_.data(), text_.size()); }
  const Char* Data() const { return text_.data(); }
  std::size_t Size() const { return text_.size(); }
  bool Empty() const { return text_.empty(); }

  // A plain copy, for an interface that takes one; its holder wipes it.
  std::basic_string<Char> Reveal() const { return std::basic_string<Char>(text_.data(), text_.size()); }

 private:
  String text_;
};

using SecretText = BasicSecret<char>;
using SecretText16 = BasicSecret<char16_t>;

// The text helpers of base/Texts.h for a secret: the result is a secret too,
// and no plain copy is made on the way.
SecretText Trim(const SecretText& text);
SecretText16 Cp1254ToUtf16(const SecretText& text);
SecretText Utf16ToCp1254(const SecretText16& text);
