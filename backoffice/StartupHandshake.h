#pragma once
#include <cstdint>

#include "context/Context.h"

// How the handshake ended: ready, or at which of its three failures.
enum class HandshakeOutcome {
  Ready,                   // the connection open, DbReady "E", WebBase set
  ConnectionTextFailed,    // request 1 failed: no connection attempted
  ServerConnectionFailed,  // the connection text unusable or the connection refused
  WebBaseFailed,           // request 2 failed, after the connection opened
};

// Connection text, database connection, DbReady, portal web base, with the
// request number the first activation drew. Shows and ends nothing itself.
HandshakeOutcome RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber);
