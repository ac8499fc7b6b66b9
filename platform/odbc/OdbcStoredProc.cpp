#include "platform/odbc/OdbcCommon.h"

OdbcStoredProc::OdbcStoredProc(OdbcConnection& connection, Text procedureName)
    : connection_(connection), procedureName_(std::move(procedureName)) {}
OdbcStoredProc::~OdbcStoredProc() = default;
void OdbcStoredProc::Close() {}
void OdbcStoredProc::SetParam(const std::string&, const Text&) {}
void OdbcStoredProc::Open() { throw DatabaseError("not built yet"); }
std::optional<Text> OdbcStoredProc::Field(const std::string&) { return std::nullopt; }
