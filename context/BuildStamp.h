#pragma once
// The form of a build stamp: what the settings tool takes for BuildStamp, and
// so the only form a published version can have. Anything else that the
// service sends as a version is refused before it is used.
#include <string_view>

inline constexpr std::size_t kMaxBuildStampLength = 32;

// 1 to 32 ASCII letters, digits, '.', '-' or '_'.
inline bool HasBuildStampForm(std::string_view text) {
  if (text.empty() || text.size() > kMaxBuildStampLength) return false;
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}
