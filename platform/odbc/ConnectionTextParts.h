#pragma once
// The pieces of the connection text's reading that its files share: the
// tokenizers (ConnectionTokens.cpp), the OLE DB keyword table
// (OleDbKeywords.cpp) and the masking of values (ConnectionMask.cpp). Only
// the files of this folder include it.
#include <string>
#include <string_view>
#include <vector>

#include "base/Texts.h"
#include "platform/odbc/ConnectionText.h"

namespace connection_text {

struct Pair {
  std::u16string key;  // lower case, spaces inside kept
  std::u16string value;
};

bool IsBlank(char16_t c);
std::u16string TrimBlanks(std::u16string_view text);
std::u16string_view Trimmed(std::u16string_view text);
char16_t LowerUnit(char16_t c);
std::u16string Lower(std::u16string text);

// Each failure names what is wrong in fixed words; the caller masks them
// against the values read so far before anything can quote them.
[[noreturn]] void Unusable(const std::string& why);
// An unknown key may be a piece of a broken password: never named.
[[noreturn]] void UnknownKey();

// key=value pairs by the OLE DB rules, in one pass: a value may be quoted
// with " or ' (the quote doubled inside), otherwise it runs to the next ';'
// and is trimmed. Every value read is added to `values` at once; a key that
// the keyword table does not know is refused at once.
std::vector<Pair> ParseOleDb(std::u16string_view text, std::vector<std::u16string>& values);

// key=value pairs by the ODBC rules, in one pass: a value in braces may hold
// ';' and a doubled '}'.
std::vector<Pair> ParseOdbc(std::u16string_view text, std::vector<std::u16string>& values);

// Whether the text names a provider by the ODBC rules (outside braces).
bool NamesProvider(std::u16string_view text);

// The words of a text that failed to parse: every piece between ';', '=',
// quotes and braces, but the known keys, which a message may name.
std::vector<std::u16string_view> Words(std::u16string_view text);

// One row of the keyword table: a property name wins over a provider-string
// keyword for the same setting, as with the provider.
struct Row {
  OleDbKeyword keyword;
  bool property;
};

// The row of a lower-case key, or null.
const Row* FindRow(const std::u16string& key);

// The message with the password (at any length), every value of three
// characters or more and every word given replaced by "***".
Text Mask(const Text& message, const std::vector<std::u16string>& values, const std::u16string& password,
          const std::vector<std::u16string_view>& words = {});

}  // namespace connection_text
