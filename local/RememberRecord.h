#pragma once
// The remember-me record: filler, user name and password, each followed by
// "|", and the two forms of its file.
#include <cstdint>
#include <optional>

#include "base/Secret.h"
#include "base/Texts.h"

class IClock;
class IDataProtection;
class RandomGenerator;

inline constexpr std::size_t kFillerLength = 12;
inline constexpr std::size_t kFieldCut = 255;

// A new filler: 12 characters from two random numbers and four letters.
Text BuildFiller(RandomGenerator& random, IClock& clock);

Text FormRecord(const Text& filler, const Text& userName, const Text& password);

// The older form: lines (ended by CR LF, a lone CR or a lone LF; a zero byte
// ends the content) joined again with CR LF, then unscrambled.
Text OlderFormRecord(const Text& content, std::uint16_t scrambleKey);

struct RememberedFields {
  std::optional<Text> UserName;
  std::optional<SecretText> Password;
};

// Field 2 is the user name, field 3 the password; after each "|" the rest is
// cut to its first 255 characters, so over-long records lose fields.
RememberedFields SplitRecord(Text record);

// The first bytes every blob of this user's data protection begins with: a
// 4-byte version and the provider's 16-byte identifier, learnt by protecting
// a small value. Empty when they cannot be learnt.
Text ProtectedBlobHeader(IDataProtection& protection);

inline constexpr std::size_t kBlobHeaderLength = 20;
