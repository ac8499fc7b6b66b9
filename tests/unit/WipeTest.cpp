// The one wipe helper: every unit a string owns is zero afterwards, also the
// ones past its end that an earlier, longer content left behind.
#include <gtest/gtest.h>

#include <string>

#include "base/Wipe.h"

namespace {

template <class String>
void ExpectWholeBufferWiped(String text) {
  const std::size_t capacity = text.capacity();
  const auto* buffer = text.data();
  WipeText(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.data(), buffer) << "wiped in place, not moved away";
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(buffer[i], 0) << "unit " << i;
}

TEST(WipeText, EveryUnitOfTheBufferIsZero) {
  Text longer(100, 's');
  longer.resize(3);  // the bytes after the end still hold the longer content
  ExpectWholeBufferWiped(longer);
  ExpectWholeBufferWiped(Text("kisa"));  // in the string's own small buffer
  std::u16string wide(80, u'p');
  wide.resize(10);
  ExpectWholeBufferWiped(wide);
  ExpectWholeBufferWiped(std::wstring(300, L'w'));
}

TEST(TextWiper, WipesWhenTheScopeEndsAlsoOnAnException) {
  Text secret(64, 'x');
  const char* buffer = secret.data();
  try {
    TextWiper wipe(secret);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(secret.empty());
  for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(buffer[i], 0);
}

TEST(AppendWiping, GrowsToTheWholeContent) {
  Text text;
  Text expected;
  for (int i = 0; i < 200; ++i) {
    const Text piece(37, static_cast<char>('a' + i % 26));
    AppendWiping(text, piece.data(), piece.size());
    expected += piece;
  }
  EXPECT_EQ(text, expected);
}

}  // namespace
