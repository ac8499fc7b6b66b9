#include "platform/odbc/OdbcCommon.h"

OdbcConnection::OdbcConnection() : handles_(std::make_unique<Handles>()) {}
OdbcConnection::~OdbcConnection() = default;
void OdbcConnection::Open(const std::u16string&) { throw DatabaseError("not built yet"); }
bool OdbcConnection::IsOpen() const { return false; }
OdbcConnection::Handles& OdbcConnection::Native() { return *handles_; }
