/*
 * Converts text to and from the SQLWCHAR units of the ODBC W calls and turns a failed call into a
 * DatabaseError. CheckOdbc lets the two success codes pass; for any other, ThrowOdbcError reads
 * the handle's records and JoinDiagnostics makes them one message. The records describe the last
 * call on that handle, so the check must come before the next one.
 */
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
  // Each byte of code page 1254 becomes one unit, so the byte count is room enough.
  out.Reserve(text.size());
  for (char byte : text) out.Append(static_cast<SQLWCHAR>(Cp1254Unit(byte)));
  return out;
}

std::u16string FromSqlWide(const SQLWCHAR* text, std::size_t length) {
  return std::u16string(text, text + length);
}

namespace {

// A phrase as compared: without the blanks and the ";" or "." that end it.
Text PhraseKey(Text phrase) {
  while (!phrase.empty() && (phrase.back() == ';' || phrase.back() == '.' || static_cast<unsigned char>(phrase.back()) <= 32))
    phrase.pop_back();
  return phrase;
}

}  // namespace

Text JoinDiagnostics(const std::vector<DiagnosticRecord>& records) {
  // A driver may report one failure twice: psqlODBC a lost connection once
  // for the statement and once for the connection, and inside one record
  // the same words twice, joined by ";" and a line end. Each is shown once.
  Text message;
  std::vector<std::pair<std::string, Text>> seen;
  for (const DiagnosticRecord& record : records) {
    Text line;
    std::size_t from = 0;
    // With <=, an empty message or one ending in '\n' yields a last empty phrase, skipped below;
    // from is then size + 1 and the loop ends.
    while (from <= record.message.size()) {
      std::size_t end = record.message.find('\n', from);
      if (end == Text::npos) end = record.message.size();
      Text phrase = Trim(record.message.substr(from, end - from));
      from = end + 1;
      const Text key = PhraseKey(phrase);
      if (key.empty()) continue;
      // The state is part of the match: the same words under another SQLSTATE are kept.
      if (std::find(seen.begin(), seen.end(), std::make_pair(record.state, key)) != seen.end()) continue;
      seen.emplace_back(record.state, key);
      while (!phrase.empty() && phrase.back() == ';') phrase.pop_back();
      line += (line.empty() ? "[" + record.state + "] " : Text("\r\n")) + phrase;
    }
    if (line.empty()) continue;
    if (!message.empty()) message += "\r\n";
    message += line;
  }
  return message;
}

void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  std::vector<DiagnosticRecord> records;
  long firstNative = 0;
  // Records count from 1. A null handle gives none, which leads to the fixed message below.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN ret = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                         static_cast<SQLSMALLINT>(sizeof(text) / sizeof(text[0])), &length);
    if (ret != SQL_SUCCESS && ret != SQL_SUCCESS_WITH_INFO) break;
    // The length is that of the whole message even when it was cut: 3000 units reported still
    // means 1023 in the buffer, before its terminator.
    const std::size_t shown = length < 1023 ? static_cast<std::size_t>(length) : 1023;
    if (record == 1) firstNative = native;
    records.push_back({Utf16ToCp1254(FromSqlWide(state, 5)), Utf16ToCp1254(FromSqlWide(text, shown))});
  }
  Text message = JoinDiagnostics(records);
  if (message.empty()) message = std::string(what) + ": the ODBC driver reported a failure without a message";
  // The first record's state is what NoteFailure tests for class 08.
  throw DatabaseError(message, records.empty() ? std::string() : records.front().state, firstNative);
}

void CheckOdbc(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  if (ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO) return;
  ThrowOdbcError(handleType, handle, what);
}
