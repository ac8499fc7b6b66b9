// The sign-in reply split: status before the first "|", value before the next
// one within the 255 characters kept after it, earlier values kept when a
// field is missing, and what follows the last "|" left in the reply.
#include <cstddef>
#include <cstdint>

#include "backoffice/SignIn.h"
#include "tests/fuzz/Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text original(reinterpret_cast<const char*>(data), size);
  Text reply = original, status = "earlier status", value = "earlier value";
  SplitSignInReply(reply, status, value);

  const std::size_t first = original.find('|');
  if (first == Text::npos) {
    FUZZ_REQUIRE(reply == original && status == "earlier status" && value == "earlier value", original);
    return 0;
  }
  FUZZ_REQUIRE(status == original.substr(0, first), original);
  const Text kept = original.substr(first + 1, 255);
  const std::size_t second = kept.find('|');
  if (second == Text::npos) {
    FUZZ_REQUIRE(value == "earlier value" && reply == kept, original);
  } else {
    FUZZ_REQUIRE(value == kept.substr(0, second) && value.size() <= 254, original);
  }
  FUZZ_REQUIRE(reply.find('|') == Text::npos && reply.size() <= 255, original);
  // What is left is a tail of the reply.
  FUZZ_REQUIRE(original.find(reply, first + 1) != Text::npos, original);
  return 0;
}
