#pragma once
// Build stamps in order. A stamp is a date YYYYMMDD (years 2000 to 2255) or
// up to three dotted numbers (at most 255.255.65535; a fourth one only as 0),
// the forms the package build takes; each has the version Windows Installer
// gives the package: 20160401 is 16.4.1, 7.2 is 7.2.0. Stamps are ordered by
// that version, field by field, which for two dates is the order of the
// dates as numbers.
#include <array>
#include <optional>

#include "base/Texts.h"

using StampVersion = std::array<unsigned long, 3>;

// The package version of a stamp; nullopt for a stamp of neither form.
std::optional<StampVersion> VersionOfStamp(const Text& stamp);

// A Windows Installer version text ("16.4.1", "16.4.1.0") as numbers; only
// digits and dots, the fourth field ignored as Windows Installer does.
std::optional<StampVersion> ReadPackageVersion(const Text& version);

// "16.4.1".
Text VersionText(const StampVersion& version);

// True when `candidate` is a build older than `installed`. A stamp that has
// no order (neither form, or an empty one: a launcher without a version
// resource) is older than nothing and nothing is older than it.
bool IsOlderStamp(const Text& candidate, const Text& installed);
