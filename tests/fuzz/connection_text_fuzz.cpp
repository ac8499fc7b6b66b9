// The connection text. Whatever it holds, it either becomes a plan or fails
// with a DatabaseError, and no error text repeats anything of its values.
//
// The oracle: error texts are made of fixed words and the names of known
// keys, all ASCII. The generated texts put at least one byte above 127 into
// every value (and structure inside values: "=", ";", quotes, braces, key
// names), so a value, or a piece of one, that reaches an error text shows as
// a byte above 127 there. The first input byte chooses between such a
// generated text and the input taken as it stands.
#include <cstddef>
#include <cstdint>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"
#include "tests/fuzz/Check.h"

namespace {

const char* const kKeys[] = {
    "Provider",        "Data Source",     "Server",           "Initial Catalog", "Database",
    "User ID",         "UID",             "Password",         "PWD",             "Integrated Security",
    "Trusted_Connection", "Application Name", "Workstation ID", "Network Library", "Auto Translate",
    "Use Encryption for Data", "Connect Timeout", "Persist Security Info", "Packet Size", "Driver",
    "Current Language", "Unknown Key",     "",
};
const char* const kPieces[] = {
    "SQLOLEDB.1", "sqloledb", "MSDASQL", "=", ";", "\"", "'", "{", "}", " ", "\t", "true", "no", "SSPI",
    "15", "Password=", "Provider=", ";Data Source=", "}}", "\"\"", "''", "{SQL Server}",
};

// A value: pieces of structure and words, always with a secret byte in it.
Text Value(FuzzedDataProvider& in) {
  Text value;
  const int parts = in.ConsumeIntegralInRange(0, 6);
  for (int p = 0; p < parts; ++p) {
    if (in.ConsumeBool()) value += in.PickValueInArray(kPieces);
    else value += in.ConsumeRandomLengthString(8);
  }
  // Where the secret byte goes decides which piece of a broken value holds it.
  const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, value.size());
  value.insert(at, 1, static_cast<char>(in.ConsumeIntegralInRange<int>(0x80, 0xFF)));
  return value;
}

Text Generated(FuzzedDataProvider& in) {
  Text text;
  const int pairs = in.ConsumeIntegralInRange(1, 8);
  for (int p = 0; p < pairs; ++p) {
    text += in.PickValueInArray(kKeys);
    text += in.ConsumeBool() ? "=" : " = ";
    Text value = Value(in);
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: text += value; break;
      case 1: text += "\"" + value + "\""; break;
      case 2: text += "'" + value + "'"; break;
      default: text += "{" + value + "}"; break;
    }
    if (p + 1 < pairs || in.ConsumeBool()) text += ";";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  const bool generated = data[0] & 1;
  const Text text = generated ? Generated(in) : in.ConsumeRemainingBytesAsString();
  try {
    const OdbcConnectPlan plan = ToOdbcConnectPlan(Cp1254ToUtf16(text));
    FUZZ_REQUIRE(!plan.text.Empty(), text);
  } catch (const DatabaseError& error) {
    for (unsigned char c : error.Message()) FUZZ_REQUIRE(c >= 0x20 && c < 0x80, text);
  }
  return 0;
}
