#include "platform/odbc/ConnectionText.h"

#include "platform/Errors.h"
#include "platform/odbc/ConnectionTextParts.h"

// The mapping of the OLE DB form onto an ODBC driver's keywords; the reading
// of the text is in ConnectionTokens.cpp, the keyword table in
// OleDbKeywords.cpp, the masking in ConnectionMask.cpp.
using namespace connection_text;

namespace {

using Use = OleDbKeyUse;

std::string Name(const Row& row) { return Utf16ToCp1254(row.keyword.name); }

enum class Truth { True, False, Other };

Truth TruthOf(View value) {
  const Piece v = Lower(TrimBlanks(value));
  if (v == u"true" || v == u"yes" || v == u"1") return Truth::True;
  if (v == u"false" || v == u"no" || v == u"0") return Truth::False;
  return Truth::Other;
}

View YesNo(const Row& row, View value) {
  switch (TruthOf(value)) {
    case Truth::True: return u"Yes";
    case Truth::False: return u"No";
    default: Unusable("the value of \"" + Name(row) + "\" is neither true nor false");
  }
}

View Encryption(const Row& row, View value) {
  const Piece v = Lower(TrimBlanks(value));
  if (v == u"mandatory") return u"Yes";
  if (v == u"optional") return u"No";
  if (v == u"strict") return u"Strict";
  return YesNo(row, value);
}

// A provider's name without its version suffix (".1").
Piece ProviderBase(View value) {
  Piece v = Lower(TrimBlanks(value));
  const std::size_t dot = v.rfind(u'.');
  if (dot != Piece::npos && dot + 1 < v.size() && v.find_first_not_of(u"0123456789", dot + 1) == Piece::npos)
    v.resize(dot);
  return v;
}

struct Provider {
  bool newest;             // takes the newest SQL Server driver installed
  bool encryptsByDefault;  // without a word on encryption
};

constexpr Provider kSqlOleDb{false, false};

std::optional<Provider> KnownProvider(View value) {
  const Piece base = ProviderBase(value);
  if (base == u"sqloledb") return kSqlOleDb;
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

// An ODBC attribute value, in braces when it needs them ("}" doubled).
void AppendOdbcValue(SecretText16& out, View value) {
  const bool needsBraces = value.find_first_of(u";}{=") != View::npos ||
                           (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())));
  if (!needsBraces) return out.Append(value);
  out.Append(u'{');
  for (char16_t c : value) {
    out.Append(c);
    if (c == u'}') out.Append(u'}');
  }
  out.Append(u'}');
}

// The ODBC keywords the mapping writes, in the order the text first named
// them; a property name outranks a provider-string keyword, and among equals
// the later value wins. The keywords are the table's, so a few.
class OdbcKeys {
 public:
  void Set(View key, std::optional<View> value, int rank) {
    Slot* slot = Find(key);
    if (!slot) {
      slots_.push_back({key, value ? std::optional<Piece>(*value) : std::nullopt, rank});
      return;
    }
    if (rank < slot->rank) return;
    slot->value = value ? std::optional<Piece>(*value) : std::nullopt;
    slot->rank = rank;
  }
  bool Has(View key) { return Find(key) != nullptr; }

  void AppendTo(SecretText16& out) const {
    for (const Slot& slot : slots_) {
      if (!slot.value) continue;
      out.Append(slot.key);
      out.Append(u'=');
      AppendOdbcValue(out, *slot.value);
      out.Append(u';');
    }
  }

 private:
  struct Slot {
    View key;                    // a keyword of the table
    std::optional<Piece> value;  // none: the key writes nothing
    int rank;
  };
  Slot* Find(View key) {
    for (Slot& slot : slots_)
      if (slot.key == key) return &slot;
    return nullptr;
  }
  WipingVector<Slot> slots_;
};

struct Mapping {
  OdbcKeys keys;
  std::optional<Provider> provider;
  std::optional<long> timeout;
  int timeoutRank = -1;
  Piece password;
  int passwordRank = -1;
};

void MapPairs(const Pairs& pairs, Mapping& m, bool inProviderString, Values& values) {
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
        const Piece v = Lower(TrimBlanks(pair.value));
        const bool yes = v == u"sspi" || TruthOf(pair.value) == Truth::True;
        if (!yes && TruthOf(pair.value) != Truth::False)
          Unusable("the value of \"" + Name(*row) + "\" is neither SSPI, true nor false");
        m.keys.Set(k.odbc, yes ? std::optional<View>(u"Yes") : std::nullopt, rank);
        break;
      }
      case Use::LoginTimeout: {
        const View digits = Trimmed(pair.value);
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of(u"0123456789") != View::npos)
          Unusable("the value of \"" + Name(*row) + "\" is not a number of seconds");
        if (rank >= m.timeoutRank) {
          long seconds = 0;
          for (char16_t d : digits) seconds = seconds * 10 + (d - u'0');
          m.timeout = seconds;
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

// `assumed`: the provider of a text that names none.
OdbcConnectPlan FromOleDb(const Pairs& pairs, const InstalledDrivers& installed, Values& values,
                          std::optional<Provider> assumed = std::nullopt) {
  Mapping m;
  m.provider = assumed;
  MapPairs(pairs, m, false, values);
  // The ODBC reading saw a provider that the OLE DB reading finds inside a quoted value.
  if (!m.provider) Unusable("no provider is named outside a quoted value");
  std::u16string driver = kSqlServerDriver;
  if (m.provider->newest && installed) driver = NewestSqlServerDriver(installed());
  // Driver 18 encrypts unless told otherwise; the older providers did not.
  if (DriverRank(driver) >= 1800 && !m.provider->encryptsByDefault && !m.keys.Has(u"Encrypt"))
    m.keys.Set(u"Encrypt", u"No", 0);
  OdbcConnectPlan plan;
  plan.text.Append(u"Driver={");
  plan.text.Append(driver);
  plan.text.Append(u"};");
  m.keys.AppendTo(plan.text);
  plan.loginTimeoutSeconds = m.timeout;
  plan.password = SecretText16(m.password);
  return plan;
}

// Whether an ODBC driver manager would find a driver or a data source in the text.
bool NamesOdbcSource(const Pairs& pairs) {
  for (const Pair& pair : pairs)
    if (pair.key == u"driver" || pair.key == u"dsn" || pair.key == u"filedsn") return true;
  return false;
}

// The text read by the OLE DB rules, when every key is one of the keyword
// table's and it reads without a fault; otherwise it is left to ODBC.
std::optional<Pairs> OleDbPairsOf(View text, Values& values) {
  try {
    return ParseOleDb(text, values);
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

// The text reaches the driver whole or not at all: its length travels as a
// 16-bit count, and a zero unit ends it for a driver that reads to the end.
void CheckPassable(View text) {
  if (text.size() > kMaxOdbcConnectionUnits)
    Unusable("it is longer than the " + std::to_string(kMaxOdbcConnectionUnits) +
             " characters an ODBC driver can be given");
  if (text.find(u'\0') != View::npos) Unusable("it holds a zero character");
}

}  // namespace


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

std::u16string QuoteOdbcValue(std::u16string_view value) {
  SecretText16 out;
  AppendOdbcValue(out, value);
  return out.Reveal();
}

OdbcConnectPlan ToOdbcConnectPlan(std::u16string_view connectionText, const InstalledDrivers& installed) {
  const View text = Trimmed(connectionText);
  Values values;
  try {
    if (text.empty()) throw DatabaseError("The connection text is empty");
    // The OLE DB form names its provider, or names none where the connection
    // component carries its own, SQLOLEDB, apart from the text: a text that
    // names no driver or data source either and whose keys are all OLE DB
    // keys. Any other text is the ODBC form and goes as it stands.
    std::optional<Pairs> oleDb;
    std::optional<Provider> assumed;
    Pairs odbcPairs;
    if (NamesProvider(text)) {
      oleDb = ParseOleDb(text, values);
    } else {
      odbcPairs = ParseOdbc(text, values);
      if (odbcPairs.empty()) Unusable("it holds no key=value pair");
      if (!NamesOdbcSource(odbcPairs) && (oleDb = OleDbPairsOf(text, values))) assumed = kSqlOleDb;
    }
    OdbcConnectPlan plan;
    if (oleDb) {
      plan = FromOleDb(*oleDb, installed, values, assumed);
    } else {
      plan.text = SecretText16(connectionText);
      // The first value of a keyword is the one ODBC drivers use.
      for (const Pair& pair : odbcPairs)
        if ((pair.key == u"pwd" || pair.key == u"password") && plan.password.Empty())
          plan.password = SecretText16(pair.value);
    }
    CheckPassable(plan.text.Get());
    plan.values = std::move(values);
    return plan;
  } catch (const DatabaseError& error) {
    // Also the words past the point of failure and the pieces of broken values.
    throw DatabaseError(Mask(error.Message(), values, {}, Words(text)), error.SqlState(), error.NativeCode());
  }
}
