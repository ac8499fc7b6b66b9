#pragma once
// A connection text as it is handed over, made into an ODBC connection
// string. Two forms are accepted: an ODBC string, taken as it
// stands, and the OLE DB form of the SQL Server providers ("Provider=SQLOLEDB.1;
// Data Source=...;..."), mapped key by key onto a SQL Server ODBC driver;
// the OLE DB form may leave out the provider, which the connection component
// carries as SQLOLEDB apart from its text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "base/Texts.h"

// Each text of the plan may hold the password: none is left in memory.
struct OdbcConnectPlan {
  SecretText16 text;                        // for SQLDriverConnectW
  std::optional<long> loginTimeoutSeconds;  // the OLE DB "Connect Timeout"
  SecretText16 password;
  // Every value the text holds, so that no error text repeats one.
  std::vector<SecretText16> values;
};

// The names of the ODBC drivers installed; asked only for a provider that
// takes the newest SQL Server driver.
using InstalledDrivers = std::function<std::vector<std::u16string>()>;

// The longest text SQLDriverConnectW takes: its length is a SQLSMALLINT.
inline constexpr std::size_t kMaxOdbcConnectionUnits = 32767;

// Throws DatabaseError, naming at most a key of the keyword table but never
// anything the text holds, when the text is empty or cannot be used (also
// when the driver could not be given it whole: too long, or with a zero).
OdbcConnectPlan ToOdbcConnectPlan(std::u16string_view connectionText, const InstalledDrivers& installed = {});

// The newest Microsoft SQL Server ODBC driver among the installed ones
// ("ODBC Driver 18 for SQL Server" before "SQL Server Native Client 11.0"),
// or "SQL Server", which every Windows has.
std::u16string NewestSqlServerDriver(const std::vector<std::u16string>& installed);

// The message with every value of the plan replaced by "***": the password
// at any length, other values from three characters on (shorter ones hold
// nothing worth hiding and would only garble the words), letter case aside.
Text MaskConnectionValues(const Text& message, const OdbcConnectPlan& plan);

// An ODBC attribute value, in braces when it needs them ("}" doubled).
std::u16string QuoteOdbcValue(std::u16string_view value);

// The driver of the SQLOLEDB provider, and the fallback for the newer ones.
inline constexpr char16_t kSqlServerDriver[] = u"SQL Server";

// One row of the OLE DB keyword table, for the tests and the deployer's guide.
enum class OleDbKeyUse {
  Renamed,      // the value goes to the ODBC keyword as it stands
  YesNo,        // true/false, yes/no, 1/0 become Yes/No
  Encryption,   // also Mandatory/Optional/Strict
  Integrated,   // SSPI or true becomes Trusted_Connection=Yes
  LoginTimeout, // seconds, set as the login time limit
  Provider,     // picks the driver
  ProviderString,  // its value holds more keys, read by the ODBC rules
  Dropped,      // only tunes the OLE DB provider or ADO
  Refused,      // has no counterpart in an ODBC driver
};

struct OleDbKeyword {
  const char16_t* name;  // lower case, as the text spells it
  OleDbKeyUse use;
  const char16_t* odbc;  // the ODBC keyword, or why the key is dropped or refused
};

const std::vector<OleDbKeyword>& OleDbKeywordTable();
