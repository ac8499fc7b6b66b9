/*
 * Checks the text helpers: trimming, conversion between Cp1254, UTF-16 and UTF-8, and the closing
 * full stop. The conversion tests build on each other: the decoder is first shown to be
 * reversible, then used to work out what the encoder must give for each UTF-16 unit.
 */
#include <gtest/gtest.h>

#include "base/Texts.h"

namespace {

TEST(Trim, RemovesBytesUpToSpaceFromBothEnds) {
  struct Case {
    // The length 5 in the fourth case keeps the leading zero byte in the input.
    Text in, out;
  } cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" 20160331\r\n", "20160331"},
      {Text("\0a b\x1f", 5), "a b"},
      {"\xfd x \xfd", "\xfd x \xfd"},  // bytes above 127 stay
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out);
}

TEST(Cp1254, EveryByteRoundTripsThroughUtf16) {
  Text all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string wide = Cp1254ToUtf16(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(Utf16ToCp1254(wide), all);
}

TEST(Cp1254, TurkishLettersAndSpecialsMapToTheirCodePoints) {
  struct Case {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0xD0, u'Ğ'}, {0xDD, u'İ'}, {0xDE, u'Ş'}, {0xF0, u'ğ'}, {0xFD, u'ı'},
               {0xFE, u'ş'}, {0xC7, u'Ç'}, {0xE7, u'ç'}, {0xD6, u'Ö'}, {0xFC, u'ü'},
               {0x80, u'€'}, {0x9F, u'Ÿ'}, {0x41, u'A'}, {0x00, u'\0'}};
  for (const auto& c : cases) {
    const Text byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1254ToUtf16(byte), std::u16string(1, c.unit)) << int(c.byte);
    EXPECT_EQ(Utf16ToCp1254(std::u16string(1, c.unit)), byte) << int(c.byte);
  }
  EXPECT_EQ(Utf16ToCp1254(u"日"), "?");
}

TEST(Cp1254, EveryUtf16UnitBecomesItsByteOrAQuestionMark) {
  std::u16string units;
  for (char32_t u = 0; u <= 0xFFFF; ++u) units.push_back(static_cast<char16_t>(u));
  const Text bytes = Utf16ToCp1254(units);
  ASSERT_EQ(bytes.size(), units.size());
  // Starts as all question marks; the loop then puts each byte at the unit it decodes to, so 0xFE
  // lands at the place of ş.
  Text expected(0x10000, '?');
  for (int b = 0; b < 256; ++b) expected[Cp1254ToUtf16(Text(1, static_cast<char>(b)))[0]] = static_cast<char>(b);
  for (char32_t u = 0; u <= 0xFFFF; ++u)
    ASSERT_EQ(bytes[u], expected[u]) << "unit " << static_cast<unsigned>(u);
}

TEST(Cp1254, Utf8LiteralsBecomeCodePageBytes) {
  EXPECT_EQ(Cp1254FromUtf8(u8"Giriş"), "Giri\xfe");
  // The literal is split after \xfd because c is a hex digit and would join the escape.
  EXPECT_EQ(Cp1254FromUtf8(u8"Kullanıcı Hatası"), "Kullan\xfd" "c\xfd Hatas\xfd");
  EXPECT_EQ(Cp1254ToUtf8("Giri\xfe"), "Giri\xc5\x9f");
}

// Bytes compare as unsigned: 0xFD lies beyond '.' and gets a full stop. An empty text stays empty.
TEST(WithClosingFullStop, AppendsOnlyAfterBytesBeyondDot) {
  EXPECT_EQ(WithClosingFullStop("Hata"), "Hata.");
  EXPECT_EQ(WithClosingFullStop("Hata."), "Hata.");
  EXPECT_EQ(WithClosingFullStop("Hata!"), "Hata!");    // '!' < '.'
  EXPECT_EQ(WithClosingFullStop("Hata\xfd"), "Hata\xfd.");
  EXPECT_EQ(WithClosingFullStop(""), "");
}

TEST(OneLetterTexts, CompareAsWholeTexts) {
  const Text h = "H";
  EXPECT_EQ(h, "H");
  EXPECT_NE(Text(), "H");
  EXPECT_NE(Text("HH"), "H");
}

}  // namespace
