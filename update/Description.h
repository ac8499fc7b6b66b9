#pragma once
// The package description the firm publishes beside the version text: lines
// of key=value, in this form (a line starting with # is a comment):
//
//   Version=20160401
//   ExeUrl=https://config.firm.example/paket/ToviraB2b-20160401.exe
//   ExeSize=312832
//   ExeSha256=<64 hex digits>
//   MsiUrl=https://config.firm.example/paket/ToviraB2b-20160401.msi
//   MsiSize=...
//   MsiSha256=...
//
// Either package may be left out; the one the PC's installation needs must
// be there.
#include <cstdint>
#include <optional>

#include "base/Texts.h"

struct PackageEntry {
  Text url;
  std::uint64_t size = 0;
  Text sha256;  // lower case
};

struct PackageDescription {
  Text version;
  std::optional<PackageEntry> exe, msi;
};

// The largest package taken.
inline constexpr std::uint64_t kMaxPackageBytes = 256ull * 1024 * 1024;

// The description, or why it cannot be used (`reason`, for the message).
std::optional<PackageDescription> ReadDescription(const Text& text, Text& reason);

// A package address may be https://, or plain http:// on the loopback only.
bool IsAcceptedPackageAddress(const Text& url);
