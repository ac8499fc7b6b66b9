// scramble: prepares the replies of a configuration web service and reads
// them back. The service sends the connection text and the portal's web base
// in the launcher's scrambled form, byte for byte in Windows-1254.
//
//   scramble --key KEY [--reveal] [--raw] [--hex] [TEXT]
//
// Without TEXT the input is read whole from standard input, every byte kept.
// Scrambling takes UTF-8 input (converted to Windows-1254) and writes the
// scrambled bytes; --reveal takes scrambled bytes and writes UTF-8. --raw
// keeps the plain side as bytes instead of UTF-8; --hex writes (or, with
// --reveal, reads) the scrambled side as hex digits.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "ScrambleKeyRules.h"
#include "base/Texts.h"
#include "context/Scrambler.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr const char* kUsage =
    "usage: scramble --key KEY [--reveal] [--raw] [--hex] [TEXT]\n"
    "  KEY       0..65535, decimal or 0x-hex (only its high byte takes part)\n"
    "  --reveal  turn scrambled bytes back into the plain text\n"
    "  --raw     the plain side is bytes, not UTF-8\n"
    "  --hex     the scrambled side is written (or read) as hex digits\n"
    "  TEXT      the input; without it standard input is read whole\n";

struct Options {
  std::optional<std::uint16_t> key;
  bool reveal = false;
  bool raw = false;
  bool hex = false;
  std::optional<std::string> text;
};

std::optional<std::uint16_t> ParseKey(const std::string& s) {
  if (s.empty()) return std::nullopt;
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(s, &used, 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != s.size() || s[0] == '-' || s[0] == '+' || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<Options> ParseArgs(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--key" || a == "-k") {
      if (i + 1 >= argc) { error = "--key needs a value"; return std::nullopt; }
      o.key = ParseKey(argv[++i]);
      if (!o.key) { error = "not a key of 0..65535: " + std::string(argv[i]); return std::nullopt; }
    } else if (a == "--reveal" || a == "-r") {
      o.reveal = true;
    } else if (a == "--raw") {
      o.raw = true;
    } else if (a == "--hex") {
      o.hex = true;
    } else if (a == "--help" || a == "-h") {
      error = "";
      return std::nullopt;
    } else if (a == "--") {
      if (i + 1 < argc) o.text = argv[++i];
      if (i + 1 < argc) { error = "only one TEXT may be given"; return std::nullopt; }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option: " + a;
      return std::nullopt;
    } else if (o.text) {
      error = "only one TEXT may be given";
      return std::nullopt;
    } else {
      o.text = a;
    }
  }
  if (!o.key) { error = "--key is required"; return std::nullopt; }
  return o;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view digits) {
  std::string clean;
  for (char c : digits) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    clean.push_back(c);
  }
  if (clean.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < clean.size(); i += 2) {
    const int hi = value(clean[i]);
    const int lo = value(clean[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

// UTF-8 that the code page cannot carry (or that is not UTF-8) would turn
// into '?' silently; a service must not send such a text.
std::optional<Text> Cp1254FromUtf8Exact(std::string_view utf8) {
  const std::u8string_view view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  Text text = Cp1254FromUtf8(view);
  if (Cp1254ToUtf8(text) != utf8) return std::nullopt;
  return text;
}

std::string HighByte(int high) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[high >> 4] + kDigits[high & 15];
}

// High bytes that the build accepts and that keep both ends of this text
// above 32 once scrambled, as ranges: "0x01-0x03, 0x1E-0x1F". Zero, which
// scrambles nothing, is no advice.
std::string KeysThatKeepWhole(const Text& plain) {
  std::string ranges;
  int first = -1;
  for (int high = 1; high <= 256; ++high) {
    bool fits = false;
    if (high < 256 && kScrambleKeyRules[high].refusal == nullptr) {
      const Text scrambled = ScrambleText(plain, static_cast<std::uint16_t>(high << 8));
      fits = Trim(scrambled).size() == scrambled.size();
    }
    if (fits && first < 0) first = high;
    if (!fits && first >= 0) {
      if (!ranges.empty()) ranges += ", ";
      ranges += HighByte(first);
      if (high - 1 != first) ranges += "-" + HighByte(high - 1);
      first = -1;
    }
  }
  return ranges;
}

std::string ReadAll(std::FILE* in) {
  std::string data;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, n);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string error;
  const auto options = ParseArgs(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "scramble: " << error << "\n";
    std::cerr << kUsage;
    return error.empty() ? 0 : 2;
  }
  const std::string input = options->text ? *options->text : ReadAll(stdin);
  const ScrambleKeyRule& rule = kScrambleKeyRules[*options->key >> 8];
  if (rule.refusal != nullptr) {
    std::cerr << "scramble: warning: a build refuses this key: it " << rule.refusal << ".\n";
  }

  std::string output;
  if (!options->reveal) {
    Text plain = input;
    if (!options->raw) {
      const auto converted = Cp1254FromUtf8Exact(input);
      if (!converted) {
        std::cerr << "scramble: the text holds characters that Windows-1254 cannot carry "
                     "(or is not UTF-8); use --raw for bytes\n";
        return 1;
      }
      plain = *converted;
    }
    const Text scrambled = ScrambleText(plain, *options->key);
    // The launcher trims a reply before it unscrambles it: bytes of value 32
    // or less at either end of the scrambled form are lost on the way.
    const std::size_t kept = Trim(scrambled).size();
    if (!plain.empty() && plain.back() == '\n') {
      // echo and here-documents end the text in a line end, which would be
      // scrambled with it and arrive as part of the text.
      std::cerr << "scramble: warning: the text ends in a line end (as echo and here-documents add one); "
                   "it is scrambled with the rest and would be part of the text the launcher gets. "
                   "Give the text without it, e.g. printf '%s' \"$text\" | scramble --key ...\n";
    } else if (kept != scrambled.size()) {
      const std::string keys = KeysThatKeepWhole(plain);
      std::cerr << "scramble: warning: " << (scrambled.size() - kept)
                << " byte(s) at the ends of the scrambled text are 32 or less; the launcher trims them "
                   "away, so the text would not arrive whole. Change the text's first or last characters";
      if (!keys.empty()) std::cerr << ", or use a key that a build accepts whose high byte is " << keys;
      std::cerr << ".\n";
    }
    output = options->hex ? ToHex(scrambled) + "\n" : scrambled;
  } else {
    Text scrambled = input;
    if (options->hex) {
      const auto bytes = FromHex(input);
      if (!bytes) {
        std::cerr << "scramble: the input is not hex digits\n";
        return 1;
      }
      scrambled = *bytes;
    }
    const Text plain = ScrambleText(scrambled, *options->key);
    output = options->raw ? plain : Cp1254ToUtf8(plain);
  }
  std::fwrite(output.data(), 1, output.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
