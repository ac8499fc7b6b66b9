/*
 * Makes no ODBC call: opening a connection or a procedure throws a DatabaseError, the connection
 * reports itself closed, parameters are ignored and each field reads as Null, so a caller meets
 * the failure at its first Open.
 */
#include "platform/odbc/Odbc.h"

#include "platform/Errors.h"

struct OdbcConnection::Handles {};

OdbcConnection::OdbcConnection() : handles_(std::make_unique<Handles>()) {}
OdbcConnection::~OdbcConnection() = default;
void OdbcConnection::Open(const std::u16string&) { throw DatabaseError("not built yet"); }
bool OdbcConnection::IsOpen() const { return false; }
OdbcConnection::Handles& OdbcConnection::Native() { return *handles_; }

OdbcStoredProc::OdbcStoredProc(OdbcConnection& connection, Text procedureName)
    : connection_(connection), procedureName_(std::move(procedureName)) {}
OdbcStoredProc::~OdbcStoredProc() = default;
void OdbcStoredProc::Close() {}
void OdbcStoredProc::SetParam(const std::string&, const Text&) {}
void OdbcStoredProc::Open() { throw DatabaseError("not built yet"); }
std::optional<Text> OdbcStoredProc::Field(const std::string&) { return std::nullopt; }
