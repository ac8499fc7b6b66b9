#pragma once
// The one way secrets are wiped: plain credentials and the connection text do
// not outlive their use. The stores go through a volatile pointer and a
// compiler barrier in a function of its own, so the optimiser cannot drop them
// as dead stores before a free.
#include <algorithm>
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

// Appends to a text that holds a secret. When the text must grow, the new
// buffer is made here and the old one wiped, so that no copy is left behind
// in freed memory.
template <class Char, class Traits, class Alloc>
void AppendWiping(std::basic_string<Char, Traits, Alloc>& text, const Char* more, std::size_t count) {
  if (text.size() + count > text.capacity()) {
    std::basic_string<Char, Traits, Alloc> bigger;
    bigger.reserve(std::max(text.capacity() * 2, text.size() + count));
    bigger.append(text);
    WipeText(text);
    text.swap(bigger);
  }
  text.append(more, count);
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
