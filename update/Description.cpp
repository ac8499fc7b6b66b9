#include "update/Description.h"

#include <map>

#include "base/Texts.h"
#include "context/BuildStamp.h"

namespace {

Text Lower(Text text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsHex64(const Text& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::uint64_t> Number(const Text& text) {
  // At most twelve digits keep the value below 10^12, so the sum cannot overflow; a sign or a
  // space is refused.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The host of an http(s) address, lower case, without port; empty when the
// address holds what parsers read differently. WinHTTP takes everything
// before an '@' as user info, '#' and '?' included, and may read '\\' as '/':
// an address with any of them is no package address, so the host checked
// here is the one connected to.
Text HostOf(const Text& lowerUrl, std::size_t schemeLength) {
  if (lowerUrl.find_first_of("@\\#") != Text::npos) return {};
  const Text authority = lowerUrl.substr(schemeLength, lowerUrl.find_first_of("/?", schemeLength) - schemeLength);
  Text host = authority, port;
  if (!host.empty() && host[0] == '[') {
    const std::size_t close = host.find(']');
    if (close == Text::npos) return {};
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
  } else if (const std::size_t colon = host.find(':'); colon != Text::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!port.empty() && (port[0] != ':' || port.size() > 6 || port.find_first_not_of("0123456789", 1) != Text::npos))
    return {};
  return host;
}

bool IsLoopbackHost(const Text& host) {
  if (host == "localhost" || host == "::1") return true;
  if (host.rfind("127.", 0) != 0) return false;
  // Digits and dots only from here, so a name like 127.0.0.1.example.com is refused.
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

}  // namespace

bool IsAcceptedPackageAddress(const Text& url) {
  const Text lower = Lower(url);
  for (unsigned char c : url)
    if (c <= 32 || c >= 127) return false;
  if (lower.rfind("https://", 0) == 0) return !HostOf(lower, 8).empty();
  if (lower.rfind("http://", 0) == 0) return IsLoopbackHost(HostOf(lower, 7));
  return false;
}

std::optional<PackageDescription> ReadDescription(const Text& text, Text& reason) {
  std::map<Text, Text> values;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = text.find('\n', from);
    const Text line = Trim(text.substr(from, end == Text::npos ? Text::npos : end - from));
    from = end == Text::npos ? text.size() + 1 : end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == Text::npos) {
      reason = Cp1254FromUtf8(u8"satır anahtar=değer değil");
      return std::nullopt;
    }
    const Text key = Trim(line.substr(0, equals));
    if (values.count(key)) {
      reason = key + Cp1254FromUtf8(u8" iki kez var");
      return std::nullopt;
    }
    values[key] = Trim(line.substr(equals + 1));
  }
  PackageDescription description;
  description.version = values["Version"];
  if (description.version.empty()) {
    reason = Cp1254FromUtf8(u8"Version yok");
    return std::nullopt;
  }
  // The version names files and is compared and shown: a build stamp only.
  if (!HasBuildStampForm(description.version)) {
    reason = Cp1254FromUtf8(u8"Version bir yapı damgası değil");
    return std::nullopt;
  }
  for (auto [prefix, entry] : {std::pair{"Exe", &description.exe}, std::pair{"Msi", &description.msi}}) {
    const Text p = prefix;
    const bool any = values.count(p + "Url") || values.count(p + "Size") || values.count(p + "Sha256");
    if (!any) continue;
    PackageEntry package;
    package.url = values[p + "Url"];
    const std::optional<std::uint64_t> size = Number(values[p + "Size"]);
    package.sha256 = Lower(values[p + "Sha256"]);
    if (!IsAcceptedPackageAddress(package.url)) {
      reason = p + Cp1254FromUtf8(u8"Url https:// değil");
      return std::nullopt;
    }
    if (!size || *size == 0 || *size > kMaxPackageBytes) {
      reason = p + Cp1254FromUtf8(u8"Size geçersiz");
      return std::nullopt;
    }
    package.size = *size;
    if (!IsHex64(package.sha256)) {
      reason = p + Cp1254FromUtf8(u8"Sha256 geçersiz");
      return std::nullopt;
    }
    *entry = package;
  }
  if (!description.exe && !description.msi) {
    reason = Cp1254FromUtf8(u8"paket yok");
    return std::nullopt;
  }
  return description;
}
