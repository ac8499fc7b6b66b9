#include "platform/odbc/ConnectionText.h"

#include <unordered_map>

#include "platform/Errors.h"

namespace {

struct Pair {
  std::u16string key;  // lower case, spaces inside kept
  std::u16string value;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string TrimBlanks(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

char16_t LowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = LowerUnit(c);
  return text;
}

// Each failure names what is wrong in fixed words; the caller masks them
// against the values read so far before anything can quote them.
[[noreturn]] void Unusable(const std::string& why) {
  throw DatabaseError("The connection text cannot be used: " + why);
}

// An unknown key may be a piece of a broken password: never named.
[[noreturn]] void UnknownKey() {
  Unusable("a key is neither a keyword of the SQL Server providers nor one they ignore");
}

struct Row;
const Row* FindRow(const std::u16string& key);

// key=value pairs by the OLE DB rules, in one pass: a value may be quoted
// with " or ' (the quote doubled inside), otherwise it runs to the next ';'
// and is trimmed. Every value read is added to `values` at once.
std::vector<Pair> ParseOleDb(std::u16string_view text, std::vector<std::u16string>& values) {
  std::vector<Pair> pairs;
  std::unordered_map<std::u16string, std::size_t> seen;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n || text[k] == u';') {
      // A segment without '=' may be a piece of a password: kept for the mask.
      std::u16string stray = TrimBlanks(text.substr(i, k - i));
      if (!stray.empty()) {
        values.push_back(std::move(stray));
        Unusable("a segment has no '='");
      }
      i = k + 1;
      continue;
    }
    Pair pair{Lower(TrimBlanks(text.substr(i, k - i))), {}};
    std::size_t j = k + 1;
    while (j < n && IsBlank(text[j])) ++j;
    if (j < n && (text[j] == u'"' || text[j] == u'\'')) {
      const char16_t quote = text[j++];
      for (;; ++j) {
        if (j >= n) {
          values.push_back(std::move(pair.value));
          Unusable("a quoted value lacks its closing quote");
        }
        if (text[j] == quote) {
          if (j + 1 < n && text[j + 1] == quote) {
            pair.value += quote;
            ++j;
            continue;
          }
          ++j;
          break;
        }
        pair.value += text[j];
      }
      values.push_back(pair.value);
      while (j < n && IsBlank(text[j])) ++j;
      if (j < n && text[j] != u';') {
        std::size_t end = j;
        while (end < n && text[end] != u';') ++end;
        values.push_back(TrimBlanks(text.substr(j, end - j)));
        Unusable("text follows a quoted value");
      }
    } else {
      std::size_t end = j;
      while (end < n && text[end] != u';') ++end;
      pair.value = TrimBlanks(text.substr(j, end - j));
      values.push_back(pair.value);
      j = end;
    }
    if (pair.key.empty()) Unusable("a value has no key");
    // Refused at once, so that a long broken text costs no more than its
    // first unknown key; the keys kept are then never more than the table's.
    if (!FindRow(pair.key)) UnknownKey();
    // A later value of the same key replaces the earlier one.
    const auto [at, added] = seen.try_emplace(pair.key, pairs.size());
    if (added) pairs.push_back(std::move(pair));
    else pairs[at->second].value = std::move(pair.value);
    i = j + 1;
  }
  return pairs;
}

// key=value pairs by the ODBC rules, in one pass: a value in braces may hold
// ';' and a doubled '}'.
std::vector<Pair> ParseOdbc(std::u16string_view text, std::vector<std::u16string>& values) {
  std::vector<Pair> pairs;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n) break;
    if (text[k] == u';') {  // a segment without '=' holds no attribute
      i = k + 1;
      continue;
    }
    Pair pair{Lower(TrimBlanks(text.substr(i, k - i))), {}};
    std::size_t j = k + 1;
    bool braced = false;
    if (j < n && text[j] == u'{') {
      braced = true;
      for (++j; j < n; ++j) {
        if (text[j] == u'}') {
          if (j + 1 < n && text[j + 1] == u'}') {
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
    std::size_t semi = j;
    while (semi < n && text[semi] != u';') ++semi;
    if (!braced || pair.value.empty()) pair.value = std::u16string(text.substr(j, semi - j));
    values.push_back(pair.value);
    pairs.push_back(std::move(pair));
    i = semi + 1;
  }
  return pairs;
}

// Whether the text names a provider by the ODBC rules (outside braces): a
// pass that keeps nothing, so that the OLE DB form is read only once.
bool NamesProvider(std::u16string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t k = i;
    while (k < n && text[k] != u'=' && text[k] != u';') ++k;
    if (k == n) return false;
    if (text[k] == u'=' && Lower(TrimBlanks(text.substr(i, k - i))) == u"provider") return true;
    std::size_t j = k + 1;
    if (text[k] == u'=' && j < n && text[j] == u'{') {
      for (++j; j < n; ++j) {
        if (text[j] != u'}') continue;
        if (j + 1 < n && text[j + 1] == u'}') {
          ++j;
          continue;
        }
        ++j;
        break;
      }
    }
    if (text[k] == u'=')
      while (j < n && text[j] != u';') ++j;
    i = (text[k] == u';' ? k : j) + 1;
  }
  return false;
}

using Use = OleDbKeyUse;

// Every documented connection keyword of the SQL Server OLE DB providers
// (SQLOLEDB, SQL Server Native Client, the OLE DB Driver for SQL Server): the
// property names that ADO's builder and the Data Link dialog write, and the
// provider-string keywords the providers also take. A property name wins
// over a provider-string keyword for the same setting, as with the provider.
struct Row {
  OleDbKeyword keyword;
  bool property;
};

const Row kRows[] = {
    {{u"provider", Use::Provider, u""}, true},
    {{u"data source", Use::Renamed, u"Server"}, true},
    {{u"server", Use::Renamed, u"Server"}, false},
    {{u"network address", Use::Renamed, u"Address"}, true},
    {{u"address", Use::Renamed, u"Address"}, false},
    {{u"addr", Use::Renamed, u"Address"}, false},
    {{u"initial catalog", Use::Renamed, u"Database"}, true},
    {{u"database", Use::Renamed, u"Database"}, false},
    {{u"user id", Use::Renamed, u"UID"}, true},
    {{u"uid", Use::Renamed, u"UID"}, false},
    {{u"password", Use::Renamed, u"PWD"}, true},
    {{u"pwd", Use::Renamed, u"PWD"}, false},
    {{u"integrated security", Use::Integrated, u"Trusted_Connection"}, true},
    {{u"trusted_connection", Use::Integrated, u"Trusted_Connection"}, false},
    {{u"authentication", Use::Renamed, u"Authentication"}, true},
    {{u"application name", Use::Renamed, u"APP"}, true},
    {{u"app", Use::Renamed, u"APP"}, false},
    {{u"workstation id", Use::Renamed, u"WSID"}, true},
    {{u"wsid", Use::Renamed, u"WSID"}, false},
    {{u"network library", Use::Renamed, u"Network"}, true},
    {{u"network", Use::Renamed, u"Network"}, false},
    {{u"net", Use::Renamed, u"Network"}, false},
    {{u"current language", Use::Renamed, u"Language"}, true},
    {{u"language", Use::Renamed, u"Language"}, false},
    {{u"initial file name", Use::Renamed, u"AttachDBFileName"}, true},
    {{u"attachdbfilename", Use::Renamed, u"AttachDBFileName"}, false},
    {{u"auto translate", Use::YesNo, u"AutoTranslate"}, true},
    {{u"autotranslate", Use::YesNo, u"AutoTranslate"}, true},
    {{u"use encryption for data", Use::Encryption, u"Encrypt"}, true},
    {{u"encrypt", Use::Encryption, u"Encrypt"}, false},
    {{u"trust server certificate", Use::YesNo, u"TrustServerCertificate"}, true},
    {{u"trustservercertificate", Use::YesNo, u"TrustServerCertificate"}, false},
    {{u"host name in certificate", Use::Renamed, u"HostnameInCertificate"}, true},
    {{u"hostnameincertificate", Use::Renamed, u"HostnameInCertificate"}, false},
    {{u"server certificate", Use::Renamed, u"ServerCertificate"}, true},
    {{u"servercertificate", Use::Renamed, u"ServerCertificate"}, false},
    {{u"server spn", Use::Renamed, u"ServerSPN"}, true},
    {{u"serverspn", Use::Renamed, u"ServerSPN"}, false},
    {{u"failover partner", Use::Renamed, u"Failover_Partner"}, true},
    {{u"failoverpartner", Use::Renamed, u"Failover_Partner"}, false},
    {{u"failover partner spn", Use::Renamed, u"FailoverPartnerSPN"}, true},
    {{u"failoverpartnerspn", Use::Renamed, u"FailoverPartnerSPN"}, false},
    {{u"application intent", Use::Renamed, u"ApplicationIntent"}, true},
    {{u"applicationintent", Use::Renamed, u"ApplicationIntent"}, false},
    {{u"multisubnetfailover", Use::YesNo, u"MultiSubnetFailover"}, true},
    {{u"transparentnetworkipresolution", Use::YesNo, u"TransparentNetworkIPResolution"}, true},
    {{u"mars connection", Use::YesNo, u"MARS_Connection"}, true},
    {{u"marsconn", Use::YesNo, u"MARS_Connection"}, false},
    {{u"connect retry count", Use::Renamed, u"ConnectRetryCount"}, true},
    {{u"connectretrycount", Use::Renamed, u"ConnectRetryCount"}, false},
    {{u"connect retry interval", Use::Renamed, u"ConnectRetryInterval"}, true},
    {{u"connectretryinterval", Use::Renamed, u"ConnectRetryInterval"}, false},
    {{u"connect timeout", Use::LoginTimeout, u""}, true},
    {{u"connection timeout", Use::LoginTimeout, u""}, true},
    {{u"timeout", Use::LoginTimeout, u""}, false},
    {{u"extended properties", Use::ProviderString, u""}, true},
    {{u"persist security info", Use::Dropped, u"whether the provider may hand the password back"}, true},
    {{u"persistsensitive", Use::Dropped, u"whether the provider may hand the password back"}, false},
    {{u"packet size", Use::Dropped, u"the network packet size, left to the server"}, true},
    {{u"packetsize", Use::Dropped, u"the network packet size, left to the server"}, false},
    {{u"use procedure for prepare", Use::Dropped, u"how prepared statements are made; none is prepared"}, true},
    {{u"useprocforprepare", Use::Dropped, u"how prepared statements are made; none is prepared"}, false},
    {{u"tag with column collation when possible", Use::Dropped, u"collation tags on the provider's columns"}, true},
    {{u"datatypecompatibility", Use::Dropped, u"the provider's type mapping; the answer is read as text"}, true},
    {{u"use fmtonly", Use::Dropped, u"how the provider reads metadata"}, true},
    {{u"usefmtonly", Use::Dropped, u"how the provider reads metadata"}, false},
    {{u"locale identifier", Use::Dropped, u"the provider's locale; texts travel as UTF-16"}, true},
    {{u"general timeout", Use::Dropped, u"the provider's limit for calls other than the login and commands"}, true},
    {{u"ole db services", Use::Dropped, u"OLE DB's pooling and cursor services"}, true},
    {{u"prompt", Use::Dropped, u"the login dialog; the launcher never prompts"}, true},
    {{u"window handle", Use::Dropped, u"the login dialog's owner; the launcher never prompts"}, true},
    {{u"mode", Use::Dropped, u"OLE DB's share mode"}, true},
    {{u"access token", Use::Refused, u"an access token is a connection attribute, not a keyword"}, true},
    {{u"old password", Use::Refused, u"a password change is a connection attribute, not a keyword"}, true},
    {{u"file name", Use::Refused, u"a data link file is not read"}, true},
};

const Row* FindRow(const std::u16string& key) {
  static const std::unordered_map<std::u16string, const Row*> byName = [] {
    std::unordered_map<std::u16string, const Row*> map;
    for (const Row& row : kRows) map.emplace(row.keyword.name, &row);
    return map;
  }();
  const auto at = byName.find(key);
  return at == byName.end() ? nullptr : at->second;
}

std::string Name(const Row& row) { return Utf16ToCp1254(row.keyword.name); }

enum class Truth { True, False, Other };

Truth TruthOf(const std::u16string& value) {
  const std::u16string v = Lower(TrimBlanks(value));
  if (v == u"true" || v == u"yes" || v == u"1") return Truth::True;
  if (v == u"false" || v == u"no" || v == u"0") return Truth::False;
  return Truth::Other;
}

std::u16string YesNo(const Row& row, const std::u16string& value) {
  switch (TruthOf(value)) {
    case Truth::True: return u"Yes";
    case Truth::False: return u"No";
    default: Unusable("the value of \"" + Name(row) + "\" is neither true nor false");
  }
}

std::u16string Encryption(const Row& row, const std::u16string& value) {
  const std::u16string v = Lower(TrimBlanks(value));
  if (v == u"mandatory") return u"Yes";
  if (v == u"optional") return u"No";
  if (v == u"strict") return u"Strict";
  return YesNo(row, value);
}

// A provider's name without its version suffix (".1").
std::u16string ProviderBase(const std::u16string& value) {
  std::u16string v = Lower(TrimBlanks(value));
  const std::size_t dot = v.rfind(u'.');
  if (dot != std::u16string::npos && dot + 1 < v.size() &&
      v.find_first_not_of(u"0123456789", dot + 1) == std::u16string::npos)
    v.resize(dot);
  return v;
}

struct Provider {
  bool newest;             // takes the newest SQL Server driver installed
  bool encryptsByDefault;  // without a word on encryption
};

std::optional<Provider> KnownProvider(const std::u16string& value) {
  const std::u16string base = ProviderBase(value);
  if (base == u"sqloledb") return Provider{false, false};
  if (base == u"sqlncli" || base == u"sqlncli10" || base == u"sqlncli11" || base == u"msoledbsql")
    return Provider{true, false};
  if (base == u"msoledbsql19") return Provider{true, true};
  return std::nullopt;
}

// The driver generation: "ODBC Driver 18 for SQL Server" is 1800, Native
// Client 11.0 is 110; 0 for a driver that is not Microsoft's SQL Server one.
int DriverRank(const std::u16string& name) {
  if (name == u"SQL Server Native Client 11.0") return 110;
  if (name == u"SQL Server Native Client 10.0") return 100;
  if (name == u"SQL Native Client") return 90;
  const std::u16string prefix = u"ODBC Driver ", suffix = u" for SQL Server";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::u16string version = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  int major = 0, minor = 0;
  std::size_t i = 0;
  for (; i < version.size() && version[i] >= u'0' && version[i] <= u'9' && major < 1000; ++i)
    major = major * 10 + (version[i] - u'0');
  if (i == 0) return 0;
  if (i < version.size()) {
    if (version[i] != u'.' || i + 2 != version.size() || version[i + 1] < u'0' || version[i + 1] > u'9') return 0;
    minor = version[i + 1] - u'0';
  }
  return major * 100 + minor * 10;
}

// The ODBC keywords the mapping writes, in the order the text first named
// them; a property name outranks a provider-string keyword, and among equals
// the later value wins.
class OdbcKeys {
 public:
  void Set(const std::u16string& key, std::optional<std::u16string> value, int rank) {
    const auto [at, added] = index_.try_emplace(key, slots_.size());
    if (added) {
      slots_.push_back({key, std::move(value), rank});
      return;
    }
    Slot& slot = slots_[at->second];
    if (rank < slot.rank) return;
    slot.value = std::move(value);
    slot.rank = rank;
  }
  bool Has(const std::u16string& key) const { return index_.count(key) != 0; }

  std::u16string Text() const {
    std::u16string out;
    for (const Slot& slot : slots_)
      if (slot.value) out += slot.key + u"=" + QuoteOdbcValue(*slot.value) + u";";
    return out;
  }

 private:
  struct Slot {
    std::u16string key;
    std::optional<std::u16string> value;  // none: the key writes nothing
    int rank;
  };
  std::vector<Slot> slots_;
  std::unordered_map<std::u16string, std::size_t> index_;
};

struct Mapping {
  OdbcKeys keys;
  std::optional<Provider> provider;
  std::optional<long> timeout;
  int timeoutRank = -1;
  std::u16string password;
  int passwordRank = -1;
};

void MapPairs(const std::vector<Pair>& pairs, Mapping& m, bool inProviderString,
              std::vector<std::u16string>& values) {
  for (const Pair& pair : pairs) {
    const Row* row = FindRow(pair.key);
    if (!row) UnknownKey();
    const OleDbKeyword& k = row->keyword;
    const int rank = inProviderString ? 0 : row->property ? 2 : 1;
    switch (k.use) {
      case Use::Renamed:
        m.keys.Set(k.odbc, pair.value, rank);
        if (std::u16string_view(k.odbc) == u"PWD" && rank >= m.passwordRank) {
          m.password = pair.value;
          m.passwordRank = rank;
        }
        break;
      case Use::YesNo: m.keys.Set(k.odbc, YesNo(*row, pair.value), rank); break;
      case Use::Encryption: m.keys.Set(k.odbc, Encryption(*row, pair.value), rank); break;
      case Use::Integrated: {
        const std::u16string v = Lower(TrimBlanks(pair.value));
        const bool yes = v == u"sspi" || TruthOf(pair.value) == Truth::True;
        if (!yes && TruthOf(pair.value) != Truth::False)
          Unusable("the value of \"" + Name(*row) + "\" is neither SSPI, true nor false");
        m.keys.Set(k.odbc, yes ? std::optional<std::u16string>(u"Yes") : std::nullopt, rank);
        break;
      }
      case Use::LoginTimeout: {
        const std::u16string digits = TrimBlanks(pair.value);
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of(u"0123456789") != std::u16string::npos)
          Unusable("the value of \"" + Name(*row) + "\" is not a number of seconds");
        if (rank >= m.timeoutRank) {
          m.timeout = std::stol(Utf16ToCp1254(digits));
          m.timeoutRank = rank;
        }
        break;
      }
      case Use::Provider:
        if (inProviderString) Unusable("the provider string names a provider");
        m.provider = KnownProvider(pair.value);
        // The value is not repeated: a missing ';' may have joined a password to it.
        if (!m.provider)
          Unusable("the provider is not one of the SQL Server providers (SQLOLEDB, SQLNCLI, SQLNCLI10, "
                   "SQLNCLI11, MSOLEDBSQL, MSOLEDBSQL19)");
        break;
      case Use::ProviderString:
        if (inProviderString) Unusable("the provider string holds another provider string");
        MapPairs(ParseOdbc(pair.value, values), m, true, values);
        break;
      case Use::Dropped: break;
      case Use::Refused: Unusable("the key \"" + Name(*row) + "\" cannot be used: " + Utf16ToCp1254(k.odbc));
    }
  }
}

OdbcConnectPlan FromOleDb(const std::vector<Pair>& pairs, const InstalledDrivers& installed,
                          std::vector<std::u16string>& values) {
  Mapping m;
  MapPairs(pairs, m, false, values);
  std::u16string driver = kSqlServerDriver;
  if (m.provider->newest && installed) driver = NewestSqlServerDriver(installed());
  // Driver 18 encrypts unless told otherwise; the older providers did not.
  if (DriverRank(driver) >= 1800 && !m.provider->encryptsByDefault && !m.keys.Has(u"Encrypt"))
    m.keys.Set(u"Encrypt", u"No", 0);
  OdbcConnectPlan plan;
  plan.text = u"Driver={" + driver + u"};" + m.keys.Text();
  plan.loginTimeoutSeconds = m.timeout;
  plan.password = m.password;
  return plan;
}

char16_t Folded(char16_t c) { return LowerUnit(c); }

// Every place where `value` stands in `text`, letter case aside, marked.
void MarkAll(const std::u16string& text, std::u16string_view value, std::vector<bool>& hidden, bool& any) {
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

std::u16string_view Trimmed(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The message with the password (at any length) and every other value of
// three characters or more replaced by "***". The message is short, the
// values many: each is looked for without a copy.
Text Mask(const Text& message, const std::vector<std::u16string>& values, const std::u16string& password,
          const std::vector<std::u16string_view>& words = {}) {
  std::u16string folded = Cp1254ToUtf16(message);
  for (char16_t& c : folded) c = Folded(c);
  std::vector<bool> hidden(folded.size(), false);
  bool any = false;
  MarkAll(folded, Trimmed(password), hidden, any);
  for (const std::u16string& value : values) {
    const std::u16string_view v = Trimmed(value);
    if (v.size() >= 3) MarkAll(folded, v, hidden, any);
  }
  for (const std::u16string_view word : words) MarkAll(folded, word, hidden, any);
  if (!any) return message;
  std::u16string out;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (!hidden[i]) out += Cp1254ToUtf16(message.substr(i, 1));
    else if (i == 0 || !hidden[i - 1]) out += u"***";
  }
  return Utf16ToCp1254(out);
}

// The words of a text that failed to parse: every piece between ';', '=',
// quotes and braces, but the known keys, which a message may name.
std::vector<std::u16string_view> Words(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  std::size_t start = 0;
  bool inKey = true;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i] : u';';
    const bool split = c == u';' || c == u'=' || c == u'"' || c == u'\'' || c == u'{' || c == u'}';
    if (!split) continue;
    const std::u16string_view word = Trimmed(text.substr(start, i - start));
    if (word.size() >= 3 && !(inKey && c == u'=' && FindRow(Lower(std::u16string(word))))) words.push_back(word);
    if (c == u';') inKey = true;
    else if (c == u'=') inKey = false;
    start = i + 1;
  }
  return words;
}

}  // namespace

const std::vector<OleDbKeyword>& OleDbKeywordTable() {
  static const std::vector<OleDbKeyword> table = [] {
    std::vector<OleDbKeyword> rows;
    for (const Row& row : kRows) rows.push_back(row.keyword);
    return rows;
  }();
  return table;
}

std::u16string NewestSqlServerDriver(const std::vector<std::u16string>& installed) {
  std::u16string best = kSqlServerDriver;
  int bestRank = 0;
  for (const std::u16string& name : installed) {
    const int rank = DriverRank(name);
    if (rank > bestRank) {
      best = name;
      bestRank = rank;
    }
  }
  return best;
}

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

Text MaskConnectionValues(const Text& message, const OdbcConnectPlan& plan) {
  return Mask(message, plan.values, plan.password);
}

OdbcConnectPlan ToOdbcConnectPlan(const std::u16string& connectionText, const InstalledDrivers& installed) {
  const std::u16string text = TrimBlanks(connectionText);
  std::vector<std::u16string> values;
  try {
    if (text.empty()) throw DatabaseError("The connection text is empty");
    // Only the OLE DB form names a provider; the ODBC form goes as it stands.
    if (NamesProvider(text)) {
      OdbcConnectPlan plan = FromOleDb(ParseOleDb(text, values), installed, values);
      plan.values = std::move(values);
      return plan;
    }
    const std::vector<Pair> odbcPairs = ParseOdbc(text, values);
    if (odbcPairs.empty()) Unusable("it holds no key=value pair");
    OdbcConnectPlan plan;
    plan.text = connectionText;
    // The first value of a keyword is the one ODBC drivers use.
    for (const Pair& pair : odbcPairs)
      if ((pair.key == u"pwd" || pair.key == u"password") && plan.password.empty()) plan.password = pair.value;
    plan.values = std::move(values);
    return plan;
  } catch (const DatabaseError& error) {
    // Also the words past the point of failure and the pieces of broken values.
    throw DatabaseError(Mask(error.Message(), values, {}, Words(text)), error.SqlState(), error.NativeCode());
  }
}
