/*
 * Builds and takes apart the text that holds a remembered user name and password. Saving goes from
 * BuildFiller to FormRecord; loading ends in SplitRecord, which a file in the older form reaches
 * through OlderFormRecord. ProtectedBlobHeader lets the loader tell a protected blob it could not
 * open from that older form.
 */
#include "local/RememberRecord.h"

#include "context/Scrambler.h"
#include "base/Wipe.h"
#include "platform/DataProtection.h"
#include "platform/Errors.h"

namespace {

// Up to four draws below 5 pick the bound of the first number; a hit on
// one of the first four draws reseeds the generator once more.
std::uint32_t FirstBound(RandomGenerator& random, IClock& clock) {
  static constexpr std::uint32_t kBounds[4] = {865546, 601300, 365000, 258741};
  for (std::uint32_t draw = 1; draw <= 4; ++draw) {
    if (random.Below(5) == draw) {
      ReseedFromClock(random, clock);
      return kBounds[draw - 1];
    }
  }
  return 656422;
}

}  // namespace

Text BuildFiller(RandomGenerator& random, IClock& clock) {
  ReseedFromClock(random, clock);
  const std::uint32_t bound = FirstBound(random, clock);
  const std::uint32_t first = random.Below(bound);
  const Text letters = RandomLetters(4, random, clock);
  const std::uint32_t second = random.Below(546852);
  const Text whole = DecimalText(first) + " - " + letters + " - " + DecimalText(second);
  // The shortest text, "0 - ABCD - 0", has exactly 12 characters, so the cut always yields a full
  // filler.
  return whole.substr(0, kFillerLength);
}

Text FormRecord(const Text& filler, const Text& userName, const Text& password) {
  Text record;
  record.reserve(filler.size() + userName.size() + password.size() + 3);
  record.append(filler).append("|").append(userName).append("|").append(password).append("|");
  return record;
}

Text OlderFormRecord(const Text& content, std::uint16_t scrambleKey) {
  const std::size_t end = content.find('\0');
  const std::string_view body(content.data(), end == Text::npos ? content.size() : end);
  Text joined;
  joined.reserve(body.size() + 2);
  bool lineOpen = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r' || c == '\n') {
      joined.append("\r\n");
      lineOpen = false;
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else {
      joined.push_back(c);
      lineOpen = true;
    }
  }
  // A last line without an ending gets one too: "a", LF, "b" is joined as "a", CR LF, "b", CR LF
  // before the XOR runs over it all.
  if (lineOpen) joined.append("\r\n");
  Text record = ScrambleText(joined, scrambleKey);
  WipeText(joined);
  return record;
}

RememberedFields SplitRecord(Text record) {
  TextWiper wipeRest(record);
  RememberedFields fields;
  int number = 0;
  for (std::size_t bar = record.find('|'); bar != Text::npos; bar = record.find('|')) {
    ++number;
    if (number == 2) fields.UserName = record.substr(0, bar);
    if (number == 3) fields.Password.emplace(std::string_view(record).substr(0, bar));
    // The cut after the filler leaves 255 characters for both fields and their bars. A
    // 200-character name and a 60-character password need 262, so the password loses its closing
    // bar and stays unset.
    Text rest = record.substr(bar + 1, kFieldCut);
    WipeText(record);
    record.swap(rest);
  }
  return fields;
}

Text ProtectedBlobHeader(IDataProtection& protection) {
  try {
    const Text sample = protection.Protect("tovira");
    if (sample.size() < kBlobHeaderLength) return {};
    return sample.substr(0, kBlobHeaderLength);
  } catch (const LauncherError&) {
    // The loader takes an empty header as no match and goes on to try the older form.
    return {};
  }
}
