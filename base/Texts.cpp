/*
 * Converts texts between Windows-1254, UTF-16 and UTF-8, and trims them. ByteToUnit holds the
 * mapping, and the reverse table is computed from it, so the two directions cannot drift apart.
 * UTF-8 goes through UTF-16 both ways. The overloads for secrets run the same loops but write
 * straight into wiping buffers.
 */
#include "base/Texts.h"

#include <iterator>

#include "base/Secret.h"

namespace {

// UTF-16 units of bytes 0x80..0x9F; bytes outside this range map to the same
// code point (0xD0, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE excepted, see below).
constexpr char16_t kHigh80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

// constexpr because the constructor of ReverseTable calls it at compile time.
constexpr char16_t ByteToUnit(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh80[b - 0x80];
  switch (b) {
    case 0xD0: return 0x011E;  // Ğ
    case 0xDD: return 0x0130;  // İ
    case 0xDE: return 0x015E;  // Ş
    case 0xF0: return 0x011F;  // ğ
    case 0xFD: return 0x0131;  // ı
    case 0xFE: return 0x015F;  // ş
    default: return b;
  }
}

// The reverse of ByteToUnit as a direct table: every unit the code page has
// lies in one of the 256-unit pages 0x00, 0x01, 0x02, 0x20 and 0x21.
struct ReverseTable {
  static constexpr char16_t kPages[] = {0x00, 0x01, 0x02, 0x20, 0x21};
  unsigned char bytes[std::size(kPages)][256] = {};  // 0: not in the code page

  // Starts at 0x80, since UnitToByte answers lower units itself. Byte 0x80 maps to 0x20AC: page
  // 0x20 is index 3, so bytes[3][0xAC] becomes 0x80.
  constexpr ReverseTable() {
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char16_t u = ByteToUnit(static_cast<unsigned char>(b));
      for (std::size_t p = 0; p < std::size(kPages); ++p)
        if (u >> 8 == kPages[p]) bytes[p][u & 0xFF] = static_cast<unsigned char>(b);
    }
  }
};

constexpr ReverseTable kReverse;

char UnitToByte(char16_t u) {
  if (u < 0x80) return static_cast<char>(u);
  const char16_t page = u >> 8;
  for (std::size_t p = 0; p < std::size(ReverseTable::kPages); ++p)
    if (page == ReverseTable::kPages[p]) {
      // A 0 can mean "no such byte" because unit 0 has already returned above. Unit 0x00D0 is such
      // a gap: byte 0xD0 stands for 0x011E, so the result is '?'.
      const unsigned char b = kReverse.bytes[p][u & 0xFF];
      return b ? static_cast<char>(b) : '?';
    }
  return '?';
}

}  // namespace

namespace {

// Returns a view into the caller's bytes, empty when all are blank. Without the unsigned casts,
// bytes from 0x80 up could be negative where char is signed, and Turkish letters at the ends would
// be cut off.
std::string_view Trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

Text Trim(std::string_view text) { return Text(Trimmed(text)); }

SecretText Trim(const SecretText& text) { return SecretText(Trimmed(text.Get())); }

char16_t Cp1254Unit(char byte) { return ByteToUnit(static_cast<unsigned char>(byte)); }

std::u16string Cp1254ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(ByteToUnit(static_cast<unsigned char>(c)));
  return out;
}

SecretText16 Cp1254ToUtf16(const SecretText& text) {
  SecretText16 out;
  // One byte gives one unit, so this reserve suffices and the buffer never regrows.
  out.Reserve(text.Size());
  for (char c : text.Get()) out.Append(ByteToUnit(static_cast<unsigned char>(c)));
  return out;
}

SecretText Utf16ToCp1254(const SecretText16& text) {
  SecretText out;
  out.Reserve(text.Size());
  for (char16_t u : text.Get()) out.Append(UnitToByte(u));
  return out;
}

Text Utf16ToCp1254(std::u16string_view text) {
  Text out;
  out.reserve(text.size());
  for (char16_t u : text) out.push_back(UnitToByte(u));
  return out;
}

// Expects well-formed UTF-8, as it checks no continuation bytes. "Ş" is C5 9E: 0x05 shifted by 6,
// joined with 0x1E, gives 0x015E, which becomes byte 0xDE.
Text Cp1254FromUtf8(std::u8string_view utf8) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0) { cp = c & 0x07; len = 4; }
    else if (c >= 0xE0) { cp = c & 0x0F; len = 3; }
    else if (c >= 0xC0) { cp = c & 0x1F; len = 2; }
    // The second bound keeps a sequence cut off at the end from reading past the text.
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += len;
    // Beyond 0xFFFF a surrogate pair would be needed; the code page has no such character, so one
    // '?' stands for it.
    units.push_back(cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp));
  }
  return Utf16ToCp1254(units);
}

std::string Cp1254ToUtf8(std::string_view text) {
  std::string out;
  for (char16_t u : Cp1254ToUtf16(text)) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // Three bytes are enough, as the highest unit ByteToUnit gives is 0x2122. 0x20AC becomes E2
      // 82 AC.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

Text WithClosingFullStop(const Text& message) {
  // "Hata" gains a full stop; "Hata." and "Hata!" stay, but "Hata?" becomes "Hata?." because '?'
  // comes after '.'. The cast makes bytes from 0x80 up count as later too.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

Text DecimalText(unsigned long long value) { return std::to_string(value); }

std::wstring ToWide(const Text& text) {
  const std::u16string u = Cp1254ToUtf16(text);
  // Copies unit by unit, which fits because wchar_t is 16 bits wide on Windows.
  return std::wstring(u.begin(), u.end());
}

Text FromWide(const std::wstring& text) {
  return Utf16ToCp1254(std::u16string(text.begin(), text.end()));
}
