#include "platform/odbc/ConnectionText.h"

#include <vector>

#include "base/Texts.h"
#include "platform/Errors.h"

namespace {

struct Pair {
  std::u16string key;  // lower case, spaces inside kept
  std::u16string value;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string TrimBlanks(const std::u16string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

std::string Narrow(const std::u16string& text) { return Utf16ToCp1254(text); }

[[noreturn]] void Unusable(const std::string& why) {
  throw DatabaseError("The connection text cannot be used: " + why);
}

// key=value pairs by the OLE DB rules: a value may be quoted with " or ' (the
// quote doubled inside), otherwise it runs to the next ';' and is trimmed.
std::vector<Pair> ParseOleDb(const std::u16string& text) {
  std::vector<Pair> pairs;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find(u'=', i);
    const std::size_t semi = text.find(u';', i);
    if (eq == std::u16string::npos || (semi != std::u16string::npos && semi < eq)) {
      const std::u16string stray = TrimBlanks(text.substr(i, semi == std::u16string::npos ? std::u16string::npos : semi - i));
      // Its words may be a piece of a password: never repeated.
      if (!stray.empty()) Unusable("a part has no '='");
      if (semi == std::u16string::npos) break;
      i = semi + 1;
      continue;
    }
    Pair pair{Lower(TrimBlanks(text.substr(i, eq - i))), {}};
    if (pair.key.empty()) Unusable("a value has no key");
    std::size_t j = eq + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == u'"' || text[j] == u'\'')) {
      const char16_t quote = text[j++];
      for (;; ++j) {
        if (j >= text.size()) Unusable("a quoted value lacks its closing quote");
        if (text[j] == quote) {
          if (j + 1 < text.size() && text[j + 1] == quote) {
            pair.value += quote;
            ++j;
            continue;
          }
          ++j;
          break;
        }
        pair.value += text[j];
      }
      while (j < text.size() && IsBlank(text[j])) ++j;
      if (j < text.size() && text[j] != u';') Unusable("text follows a quoted value");
    } else {
      const std::size_t end = text.find(u';', j);
      pair.value = TrimBlanks(text.substr(j, end == std::u16string::npos ? std::u16string::npos : end - j));
      j = end == std::u16string::npos ? text.size() : end;
    }
    // A later value of the same key replaces the earlier one.
    bool replaced = false;
    for (Pair& earlier : pairs)
      if (earlier.key == pair.key) {
        earlier.value = pair.value;
        replaced = true;
      }
    if (!replaced) pairs.push_back(std::move(pair));
    i = j < text.size() ? j + 1 : j;
  }
  return pairs;
}

bool IsTrue(const std::u16string& value) {
  const std::u16string v = Lower(TrimBlanks(value));
  return v == u"true" || v == u"yes" || v == u"sspi" || v == u"1";
}

bool IsFalse(const std::u16string& value) {
  const std::u16string v = Lower(TrimBlanks(value));
  return v == u"false" || v == u"no" || v == u"0";
}

std::u16string YesNo(const Pair& pair) {
  if (IsTrue(pair.value)) return u"Yes";
  if (IsFalse(pair.value)) return u"No";
  Unusable("the value of \"" + Narrow(pair.key) + "\" is neither true nor false");
}

// The OLE DB keys that have an ODBC keyword of the SQL Server driver.
const struct {
  const char16_t* oleDb;
  const char16_t* odbc;
} kRenamed[] = {
    {u"data source", u"Server"},     {u"server", u"Server"},          {u"address", u"Server"},
    {u"addr", u"Server"},            {u"network address", u"Server"}, {u"initial catalog", u"Database"},
    {u"database", u"Database"},      {u"user id", u"UID"},            {u"uid", u"UID"},
    {u"password", u"PWD"},           {u"pwd", u"PWD"},                {u"application name", u"APP"},
    {u"workstation id", u"WSID"},    {u"network library", u"Network"}, {u"network", u"Network"},
    {u"current language", u"Language"}, {u"initial file name", u"AttachDBFileName"},
};

// OLE DB properties that only tune the provider; the driver needs none of them.
const char16_t* const kDropped[] = {
    u"persist security info", u"use procedure for prepare", u"packet size",
    u"tag with column collation when possible", u"extended properties", u"mode",
};

void Append(std::u16string& out, const std::u16string& key, const std::u16string& value) {
  out += key + u"=" + QuoteOdbcValue(value) + u";";
}

OdbcConnectPlan FromOleDb(const std::vector<Pair>& pairs) {
  OdbcConnectPlan plan;
  plan.text = std::u16string(u"Driver=") + kSqlServerDriver + u";";
  for (const Pair& pair : pairs) {
    if (pair.key == u"provider") {
      const std::u16string provider = Lower(pair.value);
      if (provider != u"sqloledb" && provider != u"sqloledb.1")
        // The value is not named: a missing ';' can make the next pair part of it.
        Unusable("the provider is not the SQL Server provider SQLOLEDB");
      continue;
    }
    bool done = false;
    for (const auto& r : kRenamed)
      if (pair.key == r.oleDb) {
        Append(plan.text, r.odbc, pair.value);
        if (pair.key == u"password" || pair.key == u"pwd") plan.password = pair.value;
        done = true;
        break;
      }
    for (const char16_t* dropped : kDropped)
      if (pair.key == dropped) done = true;
    if (done) continue;
    if (pair.key == u"integrated security" || pair.key == u"trusted_connection") {
      if (YesNo(pair) == u"Yes") plan.text += u"Trusted_Connection=Yes;";
    } else if (pair.key == u"auto translate") {
      Append(plan.text, u"AutoTranslate", YesNo(pair));
    } else if (pair.key == u"use encryption for data") {
      Append(plan.text, u"Encrypt", YesNo(pair));
    } else if (pair.key == u"connect timeout" || pair.key == u"connection timeout") {
      const std::string digits = Narrow(TrimBlanks(pair.value));
      if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        Unusable("the value of \"" + Narrow(pair.key) + "\" is not a number of seconds");
      plan.loginTimeoutSeconds = std::stol(digits);
    } else {
      // An unknown key may be a piece of a broken password: not named.
      Unusable("a key has no counterpart in the SQL Server ODBC driver");
    }
  }
  return plan;
}

// key=value pairs by the ODBC rules: a value in braces may hold ';' and a
// doubled '}'.
std::vector<Pair> ParseOdbc(const std::u16string& text) {
  std::vector<Pair> pairs;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t eq = text.find(u'=', i);
    if (eq == std::u16string::npos) break;
    Pair pair{Lower(TrimBlanks(text.substr(i, eq - i))), {}};
    std::size_t j = eq + 1;
    if (j < text.size() && text[j] == u'{') {
      for (++j; j < text.size(); ++j) {
        if (text[j] == u'}') {
          if (j + 1 < text.size() && text[j + 1] == u'}') {
            pair.value += u'}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        pair.value += text[j];
      }
    }
    const std::size_t semi = text.find(u';', j);
    if (pair.value.empty())
      pair.value = text.substr(j, semi == std::u16string::npos ? std::u16string::npos : semi - j);
    pairs.push_back(std::move(pair));
    if (semi == std::u16string::npos) break;
    i = semi + 1;
  }
  return pairs;
}

}  // namespace

std::u16string QuoteOdbcValue(const std::u16string& value) {
  const bool needsBraces = value.find_first_of(u";}{=") != std::u16string::npos ||
                           (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
  if (!needsBraces) return value;
  std::u16string out = u"{";
  for (char16_t c : value) {
    out += c;
    if (c == u'}') out += u'}';
  }
  return out + u"}";
}

OdbcConnectPlan ToOdbcConnectPlan(const std::u16string& connectionText) {
  const std::u16string text = TrimBlanks(connectionText);
  if (text.empty()) throw DatabaseError("The connection text is empty");
  // Only the OLE DB form names a provider; the ODBC form goes as it stands.
  const std::vector<Pair> odbcPairs = ParseOdbc(text);
  for (const Pair& pair : odbcPairs)
    if (pair.key == u"provider") return FromOleDb(ParseOleDb(text));
  if (text.find(u'=') == std::u16string::npos) Unusable("it holds no key=value pair");
  OdbcConnectPlan plan;
  plan.text = connectionText;
  for (const Pair& pair : odbcPairs)
    if ((pair.key == u"pwd" || pair.key == u"password") && plan.password.empty()) plan.password = pair.value;
  return plan;
}
