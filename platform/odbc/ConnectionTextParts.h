#pragma once
// The pieces of the connection text's reading that its files share: the
// tokenizers (ConnectionTokens.cpp), the OLE DB keyword table
// (OleDbKeywords.cpp) and the masking of values (ConnectionMask.cpp). Only
// the files of this folder include it.
#include <string>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "base/Texts.h"
#include "platform/odbc/ConnectionText.h"

namespace connection_text {

// Every piece of the text may hold the password, or a part of it when the
// text is broken: each lives in blocks that are wiped as they are freed.
using Piece = WipingText16;
using View = std::u16string_view;

struct Pair {
  Piece key;  // lower case, spaces inside kept
  Piece value;
};
using Pairs = WipingVector<Pair>;
using Values = std::vector<SecretText16>;

bool IsBlank(char16_t c);
Piece TrimBlanks(View text);
View Trimmed(View text);
char16_t LowerUnit(char16_t c);
Piece Lower(Piece text);

// Each failure names what is wrong in fixed words; the caller masks them
// against the values read so far before anything can quote them.
[[noreturn]] void Unusable(const std::string& why);
// An unknown key may be a piece of a broken password: never named.
[[noreturn]] void UnknownKey();

// key=value pairs by the OLE DB rules, in one pass: a value may be quoted
// with " or ' (the quote doubled inside), otherwise it runs to the next ';'
// and is trimmed. Every value read is added to `values` at once; a key that
// the keyword table does not know is refused at once.
Pairs ParseOleDb(View text, Values& values);

// key=value pairs by the ODBC rules, in one pass: a value in braces may hold
// ';' and a doubled '}'.
Pairs ParseOdbc(View text, Values& values);

// Whether the text names a provider by the ODBC rules (outside braces).
bool NamesProvider(View text);

// The words of a text that failed to parse: every piece between ';', '=',
// quotes and braces, but the known keys, which a message may name.
std::vector<View> Words(View text);

// One row of the keyword table: a property name wins over a provider-string
// keyword for the same setting, as with the provider.
struct Row {
  OleDbKeyword keyword;
  bool property;
};

// The row of a lower-case key, or null.
const Row* FindRow(View key);

// The message with the password (at any length), every value of three
// characters or more and every word given replaced by "***".
Text Mask(const Text& message, const Values& values, View password, const std::vector<View>& words = {});

}  // namespace connection_text
