#include "update/Stamps.h"

bool IsDateStamp(const Text& stamp) {
  if (stamp.size() != 8) return false;
  for (const char c : stamp)
    if (c < '0' || c > '9') return false;
  return true;
}

// Eight digits each: comparing the texts byte by byte is comparing the numbers.
bool IsOlderStamp(const Text& candidate, const Text& installed) {
  return IsDateStamp(candidate) && IsDateStamp(installed) && candidate < installed;
}
