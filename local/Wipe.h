#pragma once
// Plain credentials do not outlive their use: their bytes are overwritten
// through a volatile pointer, which the optimiser may not drop.
#include "app/Texts.h"

inline void WipeText(Text& text) {
  volatile char* p = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

// Wipes the text it watches when the scope ends, also on an exception.
class TextWiper {
 public:
  explicit TextWiper(Text& text) : text_(text) {}
  ~TextWiper() { WipeText(text_); }
  TextWiper(const TextWiper&) = delete;
  TextWiper& operator=(const TextWiper&) = delete;

 private:
  Text& text_;
};
