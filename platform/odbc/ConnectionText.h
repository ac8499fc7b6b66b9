#pragma once
// The connection text as the configuration service publishes it, made into an
// ODBC connection string. Two forms are accepted: an ODBC string, taken as it
// stands, and the OLE DB form of the SQL Server provider ("Provider=SQLOLEDB.1;
// Data Source=...;..."), mapped key by key onto the "SQL Server" ODBC driver.
#include <optional>
#include <string>

struct OdbcConnectPlan {
  std::u16string text;                     // for SQLDriverConnectW
  std::optional<long> loginTimeoutSeconds;  // the OLE DB "Connect Timeout"
  std::u16string password;                 // so that no error text repeats it
};

// Throws DatabaseError, naming the key at fault but never a value, when the
// text is empty or cannot be used.
OdbcConnectPlan ToOdbcConnectPlan(const std::u16string& connectionText);

// An ODBC attribute value, in braces when it needs them ("}" doubled).
std::u16string QuoteOdbcValue(const std::u16string& value);

// The ODBC driver that OLE DB texts are mapped onto.
inline constexpr char16_t kSqlServerDriver[] = u"{SQL Server}";
