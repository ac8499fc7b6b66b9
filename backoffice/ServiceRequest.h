#pragma once
// What the update check and the handshake share: one request to the
// configuration web service (its address: context/ServiceAddress.h).
#include <cstdint>

#include "base/Secret.h"
#include "context/Context.h"

// One GET of that address; the answer's body, trimmed, still as received,
// and held as a secret: the connection text comes this way. Throws whatever
// the client throws.
SecretText FetchServiceReply(LauncherContext& ctx, const Text& storedUrl, std::uint32_t requestNumber);
