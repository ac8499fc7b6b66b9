#pragma once
// The rules for the ScrambleKey's high byte, in one place: the settings tool
// refuses and warns by them at the configure step, and the scramble tool
// advises by them.
#include <array>
#include <string>

// Why a build refuses the high byte, or "": the request digits go on the wire
// scrambled and unencoded, so each must scramble into a byte that may stand
// as it is in a request target.
std::string ScrambleKeyRefusal(int high);

// The letters that scramble into a byte of 32 or less: replies are trimmed
// before they are revealed, so these vanish from either end of a reply.
std::string ScrambleKeyLostLetters(int high);

struct ScrambleKeyRule {
  const char* refusal;      // why a build refuses the high byte, or nullptr
  const char* lostLetters;  // letters lost in trimming at the ends of a reply
};

// The rules of every high byte, indexed by it.
class ScrambleKeyRuleTable {
 public:
  ScrambleKeyRuleTable();
  const ScrambleKeyRule& operator[](int high) const { return rules_[high]; }

 private:
  std::array<std::string, 256> refusals_, lost_;
  std::array<ScrambleKeyRule, 256> rules_;
};

inline const ScrambleKeyRuleTable kScrambleKeyRules;
