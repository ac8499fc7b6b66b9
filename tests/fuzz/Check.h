#pragma once
// What a fuzz target does when a property fails: says which, shows the input
// in hex, and aborts, so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* property, std::string_view input) {
  std::fprintf(stderr, "property failed: %s\ninput (%zu bytes):", property, input.size());
  for (unsigned char c : input) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

#define FUZZ_REQUIRE(condition, input) \
  do {                                 \
    if (!(condition)) ::fuzz::Fail(#condition, (input)); \
  } while (0)

}  // namespace fuzz
