#include "tools/settings/SettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "context/BuildStamp.h"
#include "context/Scrambler.h"
#include "tools/ScrambleKeyRules.h"

namespace {

const char* const kRequired[] = {"ConnectionInfoUrl", "WebBaseUrl", "VersionUrl", "FirmCode", "BuildStamp",
                                 "ScrambleKey", "UpdaterAccessWord", "SignInProcedure", "SessionPage"};
const char* const kNotEmpty[] = {"ConnectionInfoUrl", "WebBaseUrl", "VersionUrl", "FirmCode", "BuildStamp",
                                 "SessionPage"};
const char* const kScrambled[] = {"ConnectionInfoUrl", "WebBaseUrl", "VersionUrl", "UpdaterAccessWord", "UpdateInfoUrl",
                                  "UpdateReportUrl"};

// Code points of valid UTF-8 (overlong forms, surrogates and cut sequences
// are not), or nullopt.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view bytes) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    int need = 0;
    char32_t cp = 0, min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b < 0xE0) need = 1, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b < 0xF0) need = 2, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b < 0xF5) need = 3, cp = b & 0x07, min = 0x10000;
    else return std::nullopt;
    for (int k = 1; k <= need; ++k) {
      if (i + k >= bytes.size()) return std::nullopt;
      const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      if (c < 0x80 || c > 0xBF) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
    out.push_back(cp);
    i += need + 1;
  }
  return out;
}

std::string Utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The Windows-1254 byte of a code point, by the launcher's own conversion.
std::optional<char> Cp1254Of(char32_t cp) {
  if (cp >= 0x10000) return std::nullopt;
  const std::u16string unit(1, static_cast<char16_t>(cp));
  const Text byte = Utf16ToCp1254(unit);
  if (byte.size() != 1 || Cp1254ToUtf16(byte) != unit) return std::nullopt;
  return byte[0];
}

std::string Hex4(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(cp));
  return buffer;
}

// As CMake's string(STRIP) did: blanks and the C whitespace controls.
Text Strip(const Text& text) {
  constexpr const char* kBlanks = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == Text::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Shown(const Text& text) { return Cp1254ToUtf8(text); }

// Bytes of a value as a C string literal of hex escapes, each XOR'd already
// by the caller where it is scrambled; a length-carrying Text, since the
// literal may hold zero bytes.
std::string BytesLiteral(const Text& value) {
  std::string literal = "Text(\"";
  char buffer[8];
  for (unsigned char b : value) {
    std::snprintf(buffer, sizeof buffer, "\\x%02x", b);
    literal += buffer;
  }
  return literal + "\", " + std::to_string(value.size()) + ")";
}

// A Windows-1254 text as a resource script's wide string of UTF-16 escapes.
std::string WideLiteral(const Text& text) {
  std::string literal = "L\"";
  char buffer[8];
  for (char16_t unit : Cp1254ToUtf16(text)) {
    std::snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(unit));
    literal += buffer;
  }
  return literal + "\"";
}

// The host of a plain http:// address, lower case; nullopt for any other.
std::optional<std::string> PlainHttpHost(const Text& address) {
  std::string lower = address;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.rfind("http://", 0) != 0) return std::nullopt;
  std::string host = lower.substr(7, lower.find_first_of("/?#", 7) - 7);
  if (const std::size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  static const std::regex bracketed(R"(^\[([0-9a-f:.]*)\])");
  static const std::regex port(R"(:[0-9]*$)");
  std::smatch m;
  if (std::regex_search(host, m, bracketed)) return m[1].str();
  return std::regex_replace(host, port, "");
}

bool IsLoopback(const std::string& host) {
  static const std::regex v4(R"(^127\.[0-9]+\.[0-9]+\.[0-9]+$)");
  return host == "localhost" || host == "::1" || std::regex_match(host, v4);
}

}  // namespace

std::vector<SettingsLine> SettingsLines(const std::string& file, std::optional<SettingsError>& error) {
  if (file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0) {
    error = SettingsError{"[Degerler]", "the file is UTF-16; save it as UTF-8"};
    return {};
  }
  const bool bom = file.rfind("\xEF\xBB\xBF", 0) == 0;
  const std::string_view bytes = std::string_view(file).substr(bom ? 3 : 0);
  std::optional<std::vector<char32_t>> cps = DecodeUtf8(bytes);
  const bool utf8 = cps.has_value();
  if (!utf8) {
    if (bom) {
      error = SettingsError{"[Degerler]", "the file starts with a UTF-8 byte order mark but is not valid UTF-8"};
      return {};
    }
    cps.emplace();
    for (unsigned char b : bytes) cps->push_back(b);
  }
  std::vector<SettingsLine> lines(1);
  for (char32_t cp : *cps) {
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    SettingsLine& line = lines.back();
    std::optional<char> b;
    std::string problem;
    if (cp == 0) problem = "holds a zero byte";
    else if (cp < 0x80 || !utf8) b = static_cast<char>(cp);
    else if (!(b = Cp1254Of(cp)))
      problem = "holds the character \"" + Utf8Of(cp) + "\" (U+" + Hex4(cp) + "), which has no Windows-1254 form";
    if (!b) {
      line.bytes += '?';
      if (line.problem.empty()) line.problem = problem;
    } else {
      line.bytes += *b;
    }
  }
  return lines;
}

std::optional<BuildSettings> ReadSettings(const std::string& file, SettingsError& error) {
  std::optional<SettingsError> failure;
  const auto fail = [&](std::string key, std::string reason) {
    error = SettingsError{std::move(key), std::move(reason)};
    return std::nullopt;
  };
  const std::vector<SettingsLine> lines = SettingsLines(file, failure);
  if (failure) return fail(failure->key, failure->reason);

  BuildSettings s;
  static const std::regex keyValue(R"(^([A-Za-z]+)[ \t]*=([\s\S]*)$)");
  std::string section;
  for (const SettingsLine& raw : lines) {
    const Text line = Strip(raw.bytes);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    if (section != "Degerler") continue;
    std::smatch m;
    if (!std::regex_match(line, m, keyValue)) return fail("[Degerler]", "line is not key = value: " + Shown(line));
    if (!raw.problem.empty()) return fail(m[1].str(), raw.problem);
    s.values[m[1].str()] = Strip(m[2].str());
  }

  for (const char* key : kRequired)
    if (!s.values.count(key)) return fail(key, "missing in section [Degerler]");
  for (const char* key : kNotEmpty)
    if (s[key].empty()) return fail(key, "is empty");
  // The stamp is what the service publishes and the updater takes as a
  // version: one form for all three.
  if (!HasBuildStampForm(s["BuildStamp"]))
    return fail("BuildStamp", "must be 1 to " + std::to_string(kMaxBuildStampLength) +
                                  " ASCII letters, digits, '.', '-' or '_': " + Shown(s["BuildStamp"]));

  // ScrambleKey: decimal or 0x-hex, 0..65535.
  const Text& keyText = s["ScrambleKey"];
  static const std::regex hexKey(R"(^0[xX]([0-9A-Fa-f]+)$)"), decimalKey(R"(^[0-9]+$)");
  unsigned long long key = 0;
  if (std::regex_match(keyText, hexKey)) {
    const std::size_t first = keyText.find_first_not_of('0', 2);
    const std::string digits = first == Text::npos ? "0" : keyText.substr(first);
    key = digits.size() > 4 ? 0x10000 : std::stoull(digits, nullptr, 16);
  } else if (std::regex_match(keyText, decimalKey)) {
    if (keyText.size() > 5) return fail("ScrambleKey", "is out of range 0..65535: " + Shown(keyText));
    key = std::stoull(keyText);
  } else {
    return fail("ScrambleKey", "is not a number (decimal or 0x-hex): " + Shown(keyText));
  }
  if (key > 65535) return fail("ScrambleKey", "is out of range 0..65535: " + Shown(keyText));
  s.scrambleKey = static_cast<std::uint16_t>(key);
  const int high = s.scrambleKey >> 8;
  if (const std::string refusal = ScrambleKeyRefusal(high); !refusal.empty()) return fail("ScrambleKey", refusal);
  // Allowed, but worth a word, since such a key cuts the "h" off "http://".
  if (const std::string lost = ScrambleKeyLostLetters(high); !lost.empty()) {
    s.warnings.push_back("ScrambleKey: the letters \"" + lost +
                         "\" scramble into bytes of 32 or less; at either end of a reply of the configuration "
                         "service they are lost in trimming");
  }

  static const std::regex alphanumeric(R"(^[A-Za-z0-9]+$)");
  const Text& word = s["UpdaterAccessWord"];
  if (!std::regex_match(word, alphanumeric)) return fail("UpdaterAccessWord", "must be 18 ASCII letters and digits");
  if (word.size() != 18) {
    return fail("UpdaterAccessWord",
                "must be 18 ASCII letters and digits, has " + std::to_string(word.size()) + " characters");
  }
  static const std::regex identifier(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$)");
  if (!std::regex_match(s["SignInProcedure"], identifier)) {
    return fail("SignInProcedure",
                "is not an identifier (letters, digits, underscore, optionally schema-qualified with dots): " +
                    Shown(s["SignInProcedure"]));
  }

  // Over plain HTTP the replies, the database password among them, cross the
  // network only scrambled: allowed, as on the loopback, but worth a word.
  for (const char* address : {"ConnectionInfoUrl", "WebBaseUrl", "VersionUrl"}) {
    const std::optional<std::string> host = PlainHttpHost(s[address]);
    if (!host || IsLoopback(*host)) continue;
    s.warnings.push_back(std::string(address) + ": is a plain http:// address outside the loopback (" +
                         Shown(*host) +
                         "); the configuration service's replies, the database password among them, cross the "
                         "network only scrambled. Move the service to https:// (see \"Moving the configuration "
                         "service to HTTPS\" in docs/deploying.md).");
  }

  // The updater's keys. The description's address is new: plain http://
  // off the loopback is refused outright, since what it names is installed.
  // The report's address is held to the same rule: what it carries is the
  // firm's own, and an empty one turns the report off.
  for (auto [key, why] : {std::pair{"UpdateInfoUrl", "the updater installs what the description names"},
                          std::pair{"UpdateReportUrl", "the updater's reports would cross the network in the clear"}}) {
    const auto found = s.values.find(key);
    if (found == s.values.end() || (found->second.empty() && std::string(key) == "UpdateReportUrl")) continue;
    const Text& url = found->second;
    Text lower = url;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower.rfind("https://", 0) != 0 && lower.rfind("http://", 0) != 0)
      return fail(key, "must be an https:// address: " + Shown(url));
    if (const std::optional<std::string> host = PlainHttpHost(url); host && !IsLoopback(*host))
      return fail(key, "is a plain http:// address outside the loopback (" + Shown(*host) + "); " + why +
                           ": use https://");
  }
  if (!s.values.count("UpdateInfoUrl")) {
    s.warnings.push_back("UpdateInfoUrl: missing; the updater ToviraB2bTm.exe of this build has no package "
                         "description to fetch and cannot update (see \"Publishing an update\" in docs/deploying.md)");
  }
  if (const auto found = s.values.find("UpdateAcceptUnsigned"); found != s.values.end()) {
    if (found->second != "yes" && found->second != "no")
      return fail("UpdateAcceptUnsigned", "must be yes or no: " + Shown(found->second));
    s.acceptUnsigned = found->second == "yes";
    if (s.acceptUnsigned)
      s.warnings.push_back("UpdateAcceptUnsigned: yes; an unsigned updater of this build installs unsigned "
                           "packages, checked by their SHA-256 only. For trials: a signed build refuses it");
  }

  static const std::regex seconds(R"(^[0-9][0-9]?[0-9]?[0-9]?$)");
  for (auto [limit, target] : {std::pair{"HttpConnectTimeout", &s.httpConnectSeconds},
                               std::pair{"HttpRequestTimeout", &s.httpRequestSeconds},
                               std::pair{"SignInTimeout", &s.signInSeconds}}) {
    const auto found = s.values.find(limit);
    if (found == s.values.end()) continue;
    const int value = std::regex_match(found->second, seconds) ? std::stoi(found->second) : 0;
    if (value < 1 || value > 3600) {
      return fail(limit, "must be a whole number of seconds from 1 to 3600: " + Shown(found->second));
    }
    *target = value;
  }
  return s;
}

std::string VersionNumbers(const Text& stamp) {
  static const std::regex date(R"(^([0-9]{4})([0-9]{2})([0-9]{2})$)");
  static const std::regex dotted(R"(^[0-9]+(\.[0-9]+)?(\.[0-9]+)?(\.[0-9]+)?$)");
  std::smatch m;
  if (std::regex_match(stamp, m, date)) {
    return m[1].str() + "," + std::to_string(std::stoi(m[2].str())) + "," + std::to_string(std::stoi(m[3].str())) +
           ",0";
  }
  if (std::regex_match(stamp, dotted)) {
    std::vector<std::string> numbers;
    std::size_t from = 0;
    for (;;) {
      const std::size_t dot = stamp.find('.', from);
      const std::string part = stamp.substr(from, dot == Text::npos ? Text::npos : dot - from);
      if (part.size() > 5 || std::stoul(part) > 65535) return "0,0,0,0";
      numbers.push_back(std::to_string(std::stoul(part)));
      if (dot == Text::npos) break;
      from = dot + 1;
    }
    while (numbers.size() < 4) numbers.push_back("0");
    return numbers[0] + "," + numbers[1] + "," + numbers[2] + "," + numbers[3];
  }
  return "0,0,0,0";
}

std::string SettingsSource(const BuildSettings& s) {
  const auto literal = [&](const char* key) {
    for (const char* scrambled : kScrambled)
      if (std::string(key) == scrambled) return BytesLiteral(ScrambleText(s[key], s.scrambleKey));
    return BytesLiteral(s[key]);
  };
  return "// Generated from the build's settings file; do not edit.\n"
         "#include \"context/SettingsRecord.h\"\n\n"
         "const SettingsRecord Degerler{\n"
         "    " + literal("ConnectionInfoUrl") + ",\n"
         "    " + literal("WebBaseUrl") + ",\n"
         "    " + literal("VersionUrl") + ",\n"
         "    " + literal("FirmCode") + ",\n"
         "    " + literal("BuildStamp") + ",\n"
         "    " + std::to_string(s.scrambleKey) + ",\n"
         "    " + literal("UpdaterAccessWord") + ",\n"
         "    " + literal("SignInProcedure") + ",\n"
         "    " + literal("SessionPage") + ",\n"
         "};\n\n"
         "const HttpTimeLimits HttpLimits{" + std::to_string(s.httpConnectSeconds * 1000) + ", " +
         std::to_string(s.httpRequestSeconds * 1000) + "};\n"
         "const DatabaseTimeLimits DatabaseLimits{" + std::to_string(s.signInSeconds) + "};\n\n"
         "#include \"context/UpdaterSettings.h\"\n"
         "#include \"UpgradeCode.h\"\n"
         "const UpdaterSettingsRecord UpdaterSettings{\n"
         "    " + (s.values.count("UpdateInfoUrl") ? literal("UpdateInfoUrl") : std::string("Text()")) + ",\n"
         "    " + (s.acceptUnsigned ? "true" : "false") + ",\n"
         "    TOVIRA_UPGRADE_CODE,\n"
         "    " + (s.values.count("UpdateReportUrl") ? literal("UpdateReportUrl") : std::string("Text()")) + ",\n"
         "};\n";
}

namespace {

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<std::string> LogoPath(const BuildSettings& s, const std::string& settingsFile, SettingsError& error) {
  const auto found = s.values.find("LogoFile");
  if (found == s.values.end()) return std::string();
  const auto fail = [&](std::string reason) {
    error = SettingsError{"LogoFile", std::move(reason)};
    return std::nullopt;
  };
  const std::string kind = "a 32-bit bitmap with alpha (BMP) of 183 x 125 pixels";
  if (found->second.empty()) return fail("is empty; leave the key out for the drawn mark, or name " + kind);
  namespace fs = std::filesystem;
  const fs::path given = fs::u8path(Cp1254ToUtf8(found->second));
  const fs::path folder = fs::absolute(fs::path(settingsFile)).parent_path();
  const std::string path = (given.is_absolute() ? given : folder / given).lexically_normal().string();
  std::error_code failed;
  if (!fs::is_regular_file(path, failed)) return fail("no file " + path);
  if (path.find_first_of("\\\"") != std::string::npos) return fail("the path may not hold \" or \\: " + path);

  std::ifstream in(path, std::ios::binary);
  std::string head(54, '\0');
  in.read(head.data(), 54);
  if (in.gcount() < 54 || head.compare(0, 2, "BM") != 0) return fail(path + " is not a BMP file; the logo is " + kind);
  const std::uint32_t pixelsAt = LittleEndian(head, 10, 4), headerSize = LittleEndian(head, 14, 4);
  const std::uint32_t width = LittleEndian(head, 18, 4), bits = LittleEndian(head, 28, 2);
  const std::uint32_t compression = LittleEndian(head, 30, 4);
  std::int64_t height = static_cast<std::int32_t>(LittleEndian(head, 22, 4));
  if (height < 0) height = -height;  // top-down rows
  if (headerSize < 40) return fail(path + " is an old OS/2 bitmap; the logo is " + kind);
  if (bits != 32 || (compression != 0 && compression != 3)) {
    return fail(path + " has " + std::to_string(bits) + " bits per pixel (compression " + std::to_string(compression) +
                "); the logo is " + kind + ", uncompressed");
  }
  if (width != 183 || height != 125) {
    return fail(path + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; the logo is " +
                kind + ", drawn at its own size");
  }
  const std::uintmax_t size = fs::file_size(path, failed);
  const std::uintmax_t needed = pixelsAt + 183u * 125u * 4u;
  if (size < needed) {
    return fail(path + " is cut short (" + std::to_string(size) + " bytes, its pixels need " + std::to_string(needed) +
                ")");
  }
  return path;
}

std::string LogoResource(const BuildSettings& s, const std::string& logoPath) {
  std::string rc = "// Generated from the build's settings file; do not edit.\n"
                   "#include \"ui/PictureIds.h\"\n\n"
                   "STRINGTABLE\n"
                   "BEGIN\n"
                   "  IDS_FIRM_CODE, " + WideLiteral(s["FirmCode"]) + "\n"
                   "END\n";
  if (!logoPath.empty()) rc += "\nIDR_FIRM_LOGO RCDATA \"" + logoPath + "\"\n";
  return rc;
}

std::string VersionResource(const BuildSettings& s, const ProgramNames& names) {
  const std::string numbers = VersionNumbers(s["BuildStamp"]);
  const std::string stamp = WideLiteral(s["BuildStamp"]);
  return "// Generated from the build's settings file; do not edit.\n"
         "#include <winver.h>\n\n"
         "LANGUAGE 0x1F, 1\n"
         "VS_VERSION_INFO VERSIONINFO\n"
         "FILEVERSION " + numbers + "\n"
         "PRODUCTVERSION " + numbers + "\n"
         "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
         "FILEFLAGS 0\n"
         "FILEOS VOS_NT_WINDOWS32\n"
         "FILETYPE VFT_APP\n"
         "FILESUBTYPE VFT2_UNKNOWN\n"
         "BEGIN\n"
         "  BLOCK \"StringFileInfo\"\n"
         "  BEGIN\n"
         "    BLOCK \"041F04B0\"\n"
         "    BEGIN\n"
         "      VALUE \"Comments\", " + WideLiteral(s["FirmCode"]) + "\n"
         "      VALUE \"FileDescription\", " + std::string(names.description) + "\n"
         "      VALUE \"FileVersion\", " + stamp + "\n"
         "      VALUE \"InternalName\", L\"" + names.internalName + "\"\n"
         "      VALUE \"OriginalFilename\", L\"" + names.fileName + "\"\n"
         "      VALUE \"ProductName\", L\"Tovira B2b\"\n"
         "      VALUE \"ProductVersion\", " + stamp + "\n"
         "    END\n"
         "  END\n"
         "  BLOCK \"VarFileInfo\"\n"
         "  BEGIN\n"
         "    VALUE \"Translation\", 0x041F, 1200\n"
         "  END\n"
         "END\n";
}
