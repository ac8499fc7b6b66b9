#pragma once
// What the ODBC connection and the stored procedure share: the raw handles and
// the diagnostic loop that turns a failed call into a DatabaseError.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "platform/Errors.h"
#include "platform/odbc/OdbcHandles.h"
#include "platform/odbc/Odbc.h"

struct OdbcConnection::Handles {
  OdbcEnvironment env;
  OdbcDbc dbc;
  bool connected = false;
};

// Connects empty handles with the text; mostLoginSeconds (0: none) bounds the
// driver's login limit. Failures come masked against the text. Uses only
// what it is given, so that it may run on a worker that is given up.
void ConnectHandles(OdbcConnection::Handles& handles, std::u16string_view connectionText, long mostLoginSeconds);

// UTF-16 text as the ODBC W calls take it (SQLWCHAR is 16 bits on both sides).
std::basic_string<SQLWCHAR> ToSqlWide(const std::u16string& text);
std::u16string FromSqlWide(const SQLWCHAR* text, std::size_t length);

// The same for a secret (the connection text, a password), without a plain
// copy on the way; the W calls take a pointer that is not const.
using SqlWideSecret = BasicSecret<SQLWCHAR>;
SqlWideSecret ToSqlWideSecret(std::u16string_view text);
SqlWideSecret Cp1254ToSqlWideSecret(std::string_view text);
inline SQLWCHAR* Writable(const SqlWideSecret& text) { return const_cast<SQLWCHAR*>(text.Data()); }

// One diagnostic record as the driver gives it.
struct DiagnosticRecord {
  std::string state;
  Text message;
};

// The records as one text, a line each ("[SQLSTATE] words"), every phrase
// (a line of a record's words) shown once.
Text JoinDiagnostics(const std::vector<DiagnosticRecord>& records);

// Every diagnostic record of the handle (SQLSTATE, native code, message),
// joined into one DatabaseError. `what` names the failed step.
[[noreturn]] void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// Throws when ret is not SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void CheckOdbc(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);
