#pragma once
// Build stamps as the updater orders them.
#include "base/Texts.h"

// True when `stamp` has the form of a date stamp: exactly 8 digits (YYYYMMDD).
bool IsDateStamp(const Text& stamp);

// True when `candidate` is an older build than `installed`: both are date
// stamps and the candidate's number is smaller. A text of another form on
// either side (an installed launcher without a readable version, a build of
// a dotted version) orders nothing, so it is never "older": the other checks
// decide.
bool IsOlderStamp(const Text& candidate, const Text& installed);
