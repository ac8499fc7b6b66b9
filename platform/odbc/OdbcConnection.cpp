#include <utility>

#include "platform/odbc/ConnectionText.h"
#include "platform/odbc/OdbcCommon.h"

namespace {

// ADO's own default for the login, so that a silent server cannot hold the
// window for ever.
constexpr long kDefaultLoginTimeoutSeconds = 15;

// The connection goes before its environment.
void FreeHandles(OdbcConnection::Handles& h) {
  h.dbc.Reset();
  h.env.Reset();
  h.connected = false;
}

// The installed ODBC drivers, as the driver manager lists them.
std::vector<std::u16string> InstalledDriverNames(SQLHENV env) {
  std::vector<std::u16string> names;
  SQLWCHAR name[256];
  SQLWCHAR attributes[1024];
  SQLSMALLINT nameLength = 0, attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    const SQLRETURN ret = SQLDriversW(env, direction, name, 256, &nameLength, attributes, 1024, &attributesLength);
    if (ret != SQL_SUCCESS && ret != SQL_SUCCESS_WITH_INFO) break;
    const std::size_t units = nameLength < 255 ? static_cast<std::size_t>(nameLength) : 255;
    names.push_back(FromSqlWide(name, units));
    direction = SQL_FETCH_NEXT;
  }
  return names;
}

}  // namespace

OdbcConnection::OdbcConnection(IMemoryProtection& protection)
    : handles_(std::make_shared<Handles>()), kept_(protection) {}

// A data set still open, or a call given up, may hold the handles too: the
// last of them frees them.
OdbcConnection::~OdbcConnection() {
  if (handles_.use_count() == 1) FreeHandles(*handles_);
}

void OdbcConnection::Abandon() {
  handles_ = std::make_shared<Handles>();
  lost_ = true;
}

void OdbcConnection::Open(std::u16string_view connectionText) {
  if (handles_->connected) throw DatabaseError("The database connection is already open");
  ConnectHandles(*handles_, connectionText, 0);
  kept_.Keep(connectionText);
}

void OdbcConnection::Reopen() {
  if (kept_.Empty()) throw DatabaseError("The database connection was never opened");
  reconnect_ = true;
  lost_ = false;
}

// New handles: a data set still open on the old ones keeps them until it is
// closed, its statement freed before them.
void OdbcConnection::Adopt(std::shared_ptr<Handles> connected) {
  handles_ = std::move(connected);
  reconnect_ = false;
}

void ConnectHandles(OdbcConnection::Handles& h, std::u16string_view connectionText, long mostLoginSeconds) {
  OdbcConnectPlan plan;
  SqlWideSecret wide;
  try {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, h.env.Out()), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
              "allocating the ODBC environment");
    CheckOdbc(SQLSetEnvAttr(h.env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, h.env.Get(), "choosing ODBC 3");
    // Fails with fixed words only, already masked against the text.
    plan = ToOdbcConnectPlan(connectionText, [&h] { return InstalledDriverNames(h.env.Get()); });
    wide = ToSqlWideSecret(plan.text.Get());
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, h.env.Get(), h.dbc.Out()), SQL_HANDLE_ENV, h.env.Get(),
              "allocating the ODBC connection");
    long timeout = plan.loginTimeoutSeconds.value_or(kDefaultLoginTimeoutSeconds);
    if (mostLoginSeconds > 0 && (timeout <= 0 || timeout > mostLoginSeconds)) timeout = mostLoginSeconds;
    SQLSetConnectAttrW(h.dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    SQLSMALLINT outLength = 0;
    CheckOdbc(SQLDriverConnectW(h.dbc.Get(), nullptr, Writable(wide), static_cast<SQLSMALLINT>(wide.Size()), nullptr, 0,
                                &outLength, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, h.dbc.Get(), "opening the database connection");
    h.connected = true;
  } catch (const DatabaseError& error) {
    FreeHandles(h);
    // The driver's words may quote the server, the user or the password.
    throw DatabaseError(MaskConnectionValues(error.Message(), plan), error.SqlState(), error.NativeCode());
  }
}

void OdbcConnection::NoteFailure(const DatabaseError& error) {
  if (error.SqlState().compare(0, 2, "08") == 0) lost_ = true;
  Handles& h = *handles_;
  if (!h.connected || lost_) return;
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (SQLGetConnectAttrW(h.dbc.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr) == SQL_SUCCESS && dead == SQL_CD_TRUE)
    lost_ = true;
}

bool OdbcConnection::IsOpen() const { return handles_->connected; }

OdbcConnection::Handles& OdbcConnection::Native() { return *handles_; }
