#include <utility>

#include "base/Wipe.h"
#include "platform/odbc/ConnectionText.h"
#include "platform/odbc/OdbcCommon.h"

namespace {

// ADO's own default for the login, so that a silent server cannot hold the
// window for ever.
constexpr long kDefaultLoginTimeoutSeconds = 15;

// The password must not come back inside the driver's words.
DatabaseError WithoutPassword(const DatabaseError& error, const std::u16string& password) {
  Text message = error.Message();
  const Text secret = Utf16ToCp1254(password);
  if (!secret.empty())
    for (std::size_t at; (at = message.find(secret)) != Text::npos;) message.replace(at, secret.size(), "***");
  return DatabaseError(message, error.SqlState(), error.NativeCode());
}

// The connection goes before its environment.
void FreeHandles(OdbcConnection::Handles& h) {
  h.dbc.Reset();
  h.env.Reset();
  h.connected = false;
}

}  // namespace

OdbcConnection::OdbcConnection() : handles_(std::make_unique<Handles>()) {}

OdbcConnection::~OdbcConnection() { FreeHandles(*handles_); }

void OdbcConnection::Open(const std::u16string& connectionText) {
  Handles& h = *handles_;
  if (h.connected) throw DatabaseError("The database connection is already open");
  OdbcConnectPlan plan = ToOdbcConnectPlan(connectionText);
  std::basic_string<SQLWCHAR> wide = ToSqlWide(plan.text);
  WipeText(plan.text);
  try {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, h.env.Out()), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
              "allocating the ODBC environment");
    CheckOdbc(SQLSetEnvAttr(h.env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, h.env.Get(), "choosing ODBC 3");
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, h.env.Get(), h.dbc.Out()), SQL_HANDLE_ENV, h.env.Get(),
              "allocating the ODBC connection");
    const long timeout = plan.loginTimeoutSeconds.value_or(kDefaultLoginTimeoutSeconds);
    SQLSetConnectAttrW(h.dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    SQLSMALLINT outLength = 0;
    CheckOdbc(SQLDriverConnectW(h.dbc.Get(), nullptr, wide.data(), static_cast<SQLSMALLINT>(wide.size()), nullptr, 0,
                                &outLength, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, h.dbc.Get(), "opening the database connection");
    h.connected = true;
  } catch (const DatabaseError& error) {
    WipeText(wide);
    FreeHandles(h);
    const DatabaseError clean = WithoutPassword(error, plan.password);
    WipeText(plan.password);
    throw clean;
  }
  WipeText(wide);
  WipeText(plan.password);
}

bool OdbcConnection::IsOpen() const { return handles_->connected; }

OdbcConnection::Handles& OdbcConnection::Native() { return *handles_; }
