#include "platform/odbc/OdbcCommon.h"

#include <algorithm>
#include <vector>

std::basic_string<SQLWCHAR> ToSqlWide(const std::u16string& text) {
  return std::basic_string<SQLWCHAR>(text.begin(), text.end());
}

SqlWideSecret ToSqlWideSecret(std::u16string_view text) {
  SqlWideSecret out;
  out.Reserve(text.size());
  for (char16_t unit : text) out.Append(static_cast<SQLWCHAR>(unit));
  return out;
}

SqlWideSecret Cp1254ToSqlWideSecret(std::string_view text) {
  SqlWideSecret out;
  out.Reserve(text.size());
  for (char byte : text) out.Append(static_cast<SQLWCHAR>(Cp1254Unit(byte)));
  return out;
}

std::u16string FromSqlWide(const SQLWCHAR* text, std::size_t length) {
  return std::u16string(text, text + length);
}

void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  Text message;
  std::string firstState;
  long firstNative = 0;
  std::vector<Text> lines;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN ret = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                         static_cast<SQLSMALLINT>(sizeof(text) / sizeof(text[0])), &length);
    if (ret != SQL_SUCCESS && ret != SQL_SUCCESS_WITH_INFO) break;
    const std::size_t shown = length < 1023 ? static_cast<std::size_t>(length) : 1023;
    const Text stateText = Utf16ToCp1254(FromSqlWide(state, 5));
    if (record == 1) {
      firstState = stateText;
      firstNative = native;
    }
    // A driver may report one failure twice (psqlODBC a lost connection, once
    // for the statement and once for the connection): each is shown once.
    const Text line = "[" + stateText + "] " + Trim(Utf16ToCp1254(FromSqlWide(text, shown)));
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
    lines.push_back(line);
    if (!message.empty()) message += "\r\n";
    message += line;
  }
  if (message.empty()) message = std::string(what) + ": the ODBC driver reported a failure without a message";
  throw DatabaseError(message, firstState, firstNative);
}

void CheckOdbc(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  if (ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO) return;
  ThrowOdbcError(handleType, handle, what);
}
