#pragma once
// The one way secrets are wiped: plain credentials and the connection text do
// not outlive their use. The stores go through a volatile pointer and a
// compiler barrier in a function of its own, so the optimiser cannot drop them
// as dead stores before a free.
#include <cstddef>
#include <string>

#include "base/Texts.h"

void WipeBytes(void* data, std::size_t size);

// Every unit the string owns, also those past its end that an earlier, longer
// content left behind; the string is empty afterwards.
template <class Char, class Traits, class Alloc>
void WipeText(std::basic_string<Char, Traits, Alloc>& text) {
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size() * sizeof(Char));
  text.clear();
}

// Wipes the string it watches when the scope ends, also on an exception.
template <class String>
class TextWiper {
 public:
  explicit TextWiper(String& text) : text_(text) {}
  ~TextWiper() { WipeText(text_); }
  TextWiper(const TextWiper&) = delete;
  TextWiper& operator=(const TextWiper&) = delete;

 private:
  String& text_;
};
