#include "update/Stamps.h"

#include <vector>

namespace {

bool AllDigits(const Text& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

unsigned long Number(const Text& digits) {
  unsigned long n = 0;
  for (char c : digits) n = n * 10 + static_cast<unsigned long>(c - '0');
  return n;
}

// Up to four dot-separated runs of one to five digits.
std::optional<std::vector<unsigned long>> DottedNumbers(const Text& text) {
  std::vector<unsigned long> numbers;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = text.find('.', from);
    const Text part = text.substr(from, dot == Text::npos ? Text::npos : dot - from);
    if (!AllDigits(part) || part.size() > 5 || numbers.size() == 4) return std::nullopt;
    numbers.push_back(Number(part));
    if (dot == Text::npos) return numbers;
    from = dot + 1;
  }
}

}  // namespace

std::optional<StampVersion> VersionOfStamp(const Text& stamp) {
  if (stamp.size() == 8 && AllDigits(stamp)) {
    const unsigned long year = Number(stamp.substr(0, 4)), month = Number(stamp.substr(4, 2)),
                        day = Number(stamp.substr(6, 2));
    if (year < 2000 || year > 2255 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return StampVersion{year - 2000, month, day};
  }
  const std::optional<std::vector<unsigned long>> numbers = DottedNumbers(stamp);
  if (!numbers) return std::nullopt;
  if (numbers->size() == 4 && (*numbers)[3] != 0) return std::nullopt;
  StampVersion version{0, 0, 0};
  const unsigned long limits[] = {255, 255, 65535};
  for (std::size_t i = 0; i < 3 && i < numbers->size(); ++i) {
    if ((*numbers)[i] > limits[i]) return std::nullopt;
    version[i] = (*numbers)[i];
  }
  return version;
}

std::optional<StampVersion> ReadPackageVersion(const Text& version) {
  const std::optional<std::vector<unsigned long>> numbers = DottedNumbers(version);
  if (!numbers) return std::nullopt;
  StampVersion read{0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < numbers->size(); ++i) read[i] = (*numbers)[i];
  return read;
}

Text VersionText(const StampVersion& version) {
  return DecimalText(version[0]) + "." + DecimalText(version[1]) + "." + DecimalText(version[2]);
}

bool IsOlderStamp(const Text& candidate, const Text& installed) {
  const std::optional<StampVersion> a = VersionOfStamp(candidate), b = VersionOfStamp(installed);
  return a && b && *a < *b;
}
