#pragma once
#include <cstdint>

#include "context/Context.h"
#include "context/Outcome.h"

// How the handshake ended: ready, or at which of its three failures (each
// shown by a fixed warning, not by the failure's text).
enum class HandshakeEnd {
  Ready,                   // the connection open, DbReady "E", WebBase set
  ConnectionTextFailed,    // request 1 failed: no connection attempted
  ServerConnectionFailed,  // the connection text unusable or the connection refused
  WebBaseFailed,           // request 2 failed, after the connection opened
};
using HandshakeOutcome = StepOutcome<HandshakeEnd>;

// Connection text, database connection, DbReady, portal web base, with the
// request number the first activation drew. Shows and ends nothing itself.
HandshakeOutcome RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber);
