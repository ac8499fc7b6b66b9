/*
 * Pins down the scrambling, which XORs each byte with the high byte of a 16-bit key, and the
 * random source behind letters and numbers. RandomLetters takes a new seed from the clock at each
 * call, while RandomGenerator repeats its draws for equal seeds.
 */
#include <gtest/gtest.h>

#include "context/Scrambler.h"
#include "platform/Clock.h"
#include "tests/doubles/Fakes.h"

namespace {

struct ScrambleCase {
  const char* name;
  Text text;
  std::uint16_t key;
  Text expected;
};

// Built byte by byte, since a zero in a plain literal would end the text.
Text Bytes(std::initializer_list<int> values) {
  Text t;
  for (int v : values) t.push_back(static_cast<char>(v));
  return t;
}

TEST(ScrambleText, TableOfCases) {
  const Text longText(700, 'q');
  const ScrambleCase cases[] = {
      {"empty", "", 0x7000, ""},
      {"high byte zero leaves text", "Adres", 0x00FF, "Adres"},
      {"xor with high byte", "AB", 0x0100, "@C"},
      {"byte equal to high byte becomes zero", "p", 0x7000, Bytes({0})},
      {"zero byte stays inside", Bytes({'a', 0, 'b'}), 0x0100, Bytes({'`', 1, 'c'})},
      {"cr lf and high bytes", Bytes({13, 10, 0xFD, 0x80}), 0x8000, Bytes({0x8D, 0x8A, 0x7D, 0x00})},
      {"several hundred bytes", longText, 0x0300, Text(700, static_cast<char>('q' ^ 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Text scrambled = ScrambleText(c.text, c.key);
    EXPECT_EQ(scrambled, c.expected);
    EXPECT_EQ(scrambled.size(), c.text.size());
    // XOR undoes itself: p with 0x70 gives 0, and 0 with 0x70 gives p back.
    EXPECT_EQ(ScrambleText(scrambled, c.key), c.text);
  }
}

TEST(ScrambleText, LowByteHasNoEffect) {
  Text all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(ScrambleText(all, 0x7000), ScrambleText(all, 0x70FF));
  // 0x70 and 0x71 differ in the high byte, so here the texts must differ.
  EXPECT_NE(ScrambleText(all, 0x7000), ScrambleText(all, 0x7100));
}

TEST(RandomLetters, FourCapitalsAndReseeds) {
  fakes::ScriptedClock clock;
  clock.last = 41;
  RandomGenerator random;
  for (int i = 0; i < 200; ++i) {
    const Text letters = RandomLetters(4, random, clock);
    ASSERT_EQ(letters.size(), 4u);
    for (char c : letters) EXPECT_TRUE(c >= 'A' && c <= 'Z') << letters;
  }
  EXPECT_EQ(clock.last, 241u);  // one reseed per call
  EXPECT_EQ(RandomLetters(1, random, clock).size(), 1u);
}

TEST(RandomGenerator, SameSeedSameDrawsAndStaysBelowBound) {
  RandomGenerator a, b;
  a.Reseed(7);
  b.Reseed(7);
  int seen[5] = {};
  for (int i = 0; i < 5000; ++i) {
    const auto x = a.Below(5);
    ASSERT_EQ(x, b.Below(5));
    ASSERT_LT(x, 5u);
    ++seen[x];
  }
  // 5000 draws over five values average 1000 each, so 800 leaves room for chance; the fixed seed
  // repeats the same counts.
  for (int count : seen) EXPECT_GT(count, 800);  // roughly uniform
  EXPECT_EQ(a.Below(1), 0u);
  EXPECT_LT(a.Below(123654), 123654u);
}

}  // namespace
