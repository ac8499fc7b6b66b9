#include "platform/odbc/ConnectionTextParts.h"

namespace connection_text {
namespace {

char16_t Folded(char16_t c) { return LowerUnit(c); }

// Every place where `value` stands in `text`, letter case aside, marked.
void MarkAll(const Piece& text, View value, std::vector<bool>& hidden, bool& any) {
  if (value.empty() || value.size() > text.size()) return;
  const char16_t first = Folded(value[0]);
  for (std::size_t at = 0; at + value.size() <= text.size(); ++at) {
    if (text[at] != first) continue;
    std::size_t k = 1;
    while (k < value.size() && text[at + k] == Folded(value[k])) ++k;
    if (k < value.size()) continue;
    for (std::size_t i = at; i < at + value.size(); ++i) hidden[i] = true;
    any = true;
  }
}

}  // namespace

// The message with the password (at any length) and every other value of
// three characters or more replaced by "***". The message is short, the
// values many: each is looked for without a copy. The driver's words may
// quote the password: their folded copy is wiped too.
Text Mask(const Text& message, const Values& values, View password, const std::vector<View>& words) {
  Piece folded;
  folded.reserve(message.size());
  for (char c : message) folded.push_back(Folded(Cp1254Unit(c)));
  std::vector<bool> hidden(folded.size(), false);
  bool any = false;
  MarkAll(folded, Trimmed(password), hidden, any);
  for (const SecretText16& value : values) {
    const View v = Trimmed(value.Get());
    if (v.size() >= 3) MarkAll(folded, v, hidden, any);
  }
  for (const View word : words) MarkAll(folded, word, hidden, any);
  if (!any) return message;
  Text out;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (!hidden[i]) out += message[i];
    else if (i == 0 || !hidden[i - 1]) out += "***";
  }
  return out;
}

}  // namespace connection_text

Text MaskConnectionValues(const Text& message, const OdbcConnectPlan& plan) {
  return connection_text::Mask(message, plan.values, plan.password.Get());
}
