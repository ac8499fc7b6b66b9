// The remember-me record split. Any text: fields 2 and 3 are whole fields of
// it (no "|", at most 254 characters, between two "|" of the text). A record
// formed from a filler, a user name and a password without "|" whose lengths
// together stay within 253 comes back whole.
#include <cstddef>
#include <cstdint>

#include <fuzzer/FuzzedDataProvider.h>

#include "local/RememberRecord.h"
#include "tests/fuzz/Check.h"

namespace {

std::optional<Text> Plain(const std::optional<SecretText>& secret) {
  return secret ? std::optional<Text>(secret->Reveal()) : std::nullopt;
}

void CheckField(const std::optional<Text>& field, const Text& record) {
  if (!field) return;
  FUZZ_REQUIRE(field->find('|') == Text::npos && field->size() <= 254, record);
  FUZZ_REQUIRE(record.find("|" + *field + "|") != Text::npos, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text whole(reinterpret_cast<const char*>(data), size);
  const RememberedFields any = SplitRecord(whole);
  CheckField(any.UserName, whole);
  CheckField(Plain(any.Password), whole);
  FUZZ_REQUIRE(!any.Password || any.UserName, whole);

  FuzzedDataProvider input(data, size);
  const Text filler = input.ConsumeBytesAsString(kFillerLength);
  const Text user = input.ConsumeRandomLengthString(300);
  const Text password = input.ConsumeRemainingBytesAsString();
  if (filler.find('|') != Text::npos || user.find('|') != Text::npos || password.find('|') != Text::npos) return 0;
  const Text record = FormRecord(filler, user, password);
  FUZZ_REQUIRE(record.size() == filler.size() + user.size() + password.size() + 3, record);
  const RememberedFields back = SplitRecord(record);
  if (user.size() + password.size() <= 253) {
    FUZZ_REQUIRE(back.UserName == user && Plain(back.Password) == password, record);
  } else if (user.size() <= 254) {
    FUZZ_REQUIRE(back.UserName == user && !back.Password, record);
  } else {
    FUZZ_REQUIRE(!back.UserName && !back.Password, record);
  }
  return 0;
}
