/*
 * Checks a high byte by XORing it with ASCII digits and letters, then tabulates the results for
 * all 256 values.
 */
#include "ScrambleKeyRules.h"

#include <string_view>

std::string ScrambleKeyRefusal(int high) {
  constexpr std::string_view kForbidden = "\"#%<>\\^`{|}";
  for (int digit = '0'; digit <= '9'; ++digit) {
    const int b = digit ^ high;
    // High byte 0x10 turns '0' (48) into 32, so the first digit already refuses it.
    if (b <= 32 || b > 126 || kForbidden.find(static_cast<char>(b)) != std::string_view::npos) {
      return "scrambles the digit " + std::to_string(digit - '0') + " into byte " + std::to_string(b) +
             ", which cannot stand unescaped in an HTTP request target";
    }
  }
  return {};
}

std::string ScrambleKeyLostLetters(int high) {
  std::string lost;
  for (int letter = 'A'; letter <= 'z'; ++letter) {
    if (letter > 'Z' && letter < 'a') continue;
    // With 0x48, 'h' (0x68) becomes 32 and counts as lost.
    if ((letter ^ high) <= 32) lost += static_cast<char>(letter);
  }
  return lost;
}

ScrambleKeyRuleTable::ScrambleKeyRuleTable() {
  for (int high = 0; high < 256; ++high) {
    refusals_[high] = ScrambleKeyRefusal(high);
    lost_[high] = ScrambleKeyLostLetters(high);
    // These pointers borrow the member strings' buffers, so both strings must be stored first and
    // stay unchanged.
    rules_[high] = {refusals_[high].empty() ? nullptr : refusals_[high].c_str(), lost_[high].c_str()};
  }
}
