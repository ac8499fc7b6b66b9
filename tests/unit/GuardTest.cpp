// The event boundary: whatever a handler throws reaches the general error
// display, with the closing full stop where the message's last byte comes
// after '.', and the caller learns that the handler did not finish.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/Errors.h"
#include "context/Guard.h"
#include "tests/doubles/Fakes.h"

namespace {

// Not derived from std::exception, so a catch of that base misses it and only a catch-all can take
// it.
struct NotAnException {};

TEST(RunGuarded, EveryKindOfFailureReachesTheGeneralErrorDisplay) {
  // In code page 1254 the last letter is byte 0xFE, which is negative as a signed char. It comes
  // after '.' (0x2E) only when bytes are compared unsigned; ')' is 0x29 and comes before it.
  const Text sChar = Cp1254FromUtf8(u8"Dosya açılamadı: ş");
  const struct {
    const char* name;
    std::function<void()> handler;
    // An empty list means that no box appears and the handler finishes. It differs from {""},
    // which is one box with an empty text after a failure.
    std::vector<Text> shown;
  } cases[] = {
      {"a platform failure gets its full stop",
       [] { throw PlatformError("Cannot open file \"x\". In use [CreateFileW 32]", "CreateFileW", 32); },
       {"Cannot open file \"x\". In use [CreateFileW 32]."}},
      {"a message ending in a full stop keeps it", [] { throw DatabaseError("[42883] no such function."); },
       {"[42883] no such function."}},
      {"a last byte before '.' gets none", [] { throw HttpError("failed (status 404)"); }, {"failed (status 404)"}},
      {"a Turkish last letter comes after '.'", [&] { throw LauncherError(sChar); }, {sChar + "."}},
      {"an empty message stays empty", [] { throw LauncherError(""); }, {""}},
      {"a standard exception shows its own text", [] { throw std::out_of_range("basic_string::substr"); },
       {"basic_string::substr."}},
      {"an allocation failure", [] { throw std::bad_alloc(); }, {"std::bad_alloc."}},
      {"something that is no exception at all", [] { throw NotAnException{}; },
       {"An unexpected failure of an unknown kind."}},
      {"a handler that finishes shows nothing", [] {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each row, so that Errors() holds this row's messages alone.
    fakes::Journal journal;
    fakes::FakeMessages messages(journal);
    const bool finished = RunGuarded(messages, c.handler);
    // The result is tied to the display: true exactly when the row expects nothing shown.
    EXPECT_EQ(finished, c.shown.empty());
    EXPECT_EQ(messages.Errors(), c.shown);
    for (const auto& box : messages.boxes) EXPECT_EQ(box.caption, kApplicationTitle);
  }
}

}  // namespace
