#pragma once
// What the update check and the handshake share: the request address and one
// request to the configuration web service.
#include <cstdint>

#include "base/Secret.h"
#include "context/Context.h"

// The stored (scrambled) address with the decimal digits of the request
// number appended, the whole through ScrambleText: the plain address followed
// by the scrambled digits.
Text ServiceAddress(const Text& storedUrl, std::uint32_t requestNumber, std::uint16_t key);

// One GET of that address; the answer's body, trimmed, still as received,
// and held as a secret: the connection text comes this way. Throws whatever
// the client throws.
SecretText FetchServiceReply(LauncherContext& ctx, const Text& storedUrl, std::uint32_t requestNumber);
