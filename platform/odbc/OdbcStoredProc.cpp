#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CallWorker.h"
#include "platform/odbc/OdbcCommon.h"

namespace {

// The declared size of both inputs. Longer texts go to the driver whole: it
// either passes them on or refuses them; they are never cut here.
constexpr SQLULEN kParamSize = 50;

// The moment past the limit before the run is cancelled: a driver that keeps
// the limit itself (psqlODBC through the server's statement timeout) answers
// first with its own words, instead of racing the cancel to the same instant.
constexpr long kDriverFirstMs = 500;
// How long a cancelled run is then given to return before it is given up;
// with the moment above, a run is given up a second after its limit.
constexpr long kCancelGraceMs = 500;

// A new statement handle on the connection.
OdbcStatement NewStatement(SQLHDBC dbc, const char* what) {
  OdbcStatement statement;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, statement.Out()), SQL_HANDLE_DBC, dbc, what);
  return statement;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One column of the current row as text, read in pieces; nullopt for Null.
std::optional<Text> ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, const char* what) {
  std::u16string value;
  SQLWCHAR piece[512];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN ret = SQLGetData(statement, column, SQL_C_WCHAR, piece, sizeof(piece), &indicator);
    if (ret == SQL_NO_DATA) break;
    CheckOdbc(ret, SQL_HANDLE_STMT, statement, what);
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    const std::size_t room = sizeof(piece) / sizeof(piece[0]) - 1;
    std::size_t units = room;
    if (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) < room) {
      units = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    }
    value += FromSqlWide(piece, units);
    if (ret == SQL_SUCCESS) break;
  }
  return Utf16ToCp1254(value);
}

}  // namespace

// Counts a run while it lives, wherever it is held: a run given up lives on
// with the worker of its call or of its cancel until both have ended.
class LiveCount {
 public:
  explicit LiveCount(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) { ++*count_; }
  ~LiveCount() { --*count_; }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;

 private:
  std::shared_ptr<std::atomic<int>> count_;
};

struct OdbcStoredProc::Run {
  Run(std::shared_ptr<std::atomic<int>> live, std::shared_ptr<OdbcConnection::Handles> on, std::size_t inputCount)
      : counted(std::move(live)), connection(std::move(on)), inputs(inputCount), indicators(inputCount, SQL_NULL_DATA) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Freed in the opposite order: the statement before the bound inputs it
  // points at, both before the connection they were made on, whichever
  // thread lets go of the run last (a run given up ends on its worker).
  LiveCount counted;
  std::shared_ptr<OdbcConnection::Handles> connection;
  std::optional<SecretText16> connectFirst;  // the text, when the run connects the handles first
  // The widened password, wiped as soon as the call has run.
  std::vector<SqlWideSecret> inputs;
  std::vector<SQLLEN> indicators;
  OdbcStatement statement;
  // The statement while the call runs, for a cancel from another thread.
  std::atomic<SQLHSTMT> running{SQL_NULL_HANDLE};
  bool hasRow = false;
  std::vector<std::pair<std::string, std::optional<Text>>> row;
};

OdbcStoredProc::OdbcStoredProc(OdbcConnection& connection, Text procedureName, std::vector<std::string> inputNames,
                               std::string name, long timeoutSeconds)
    : connection_(connection),
      procedureName_(std::move(procedureName)),
      inputNames_(std::move(inputNames)),
      name_(std::move(name)),
      timeoutSeconds_(timeoutSeconds),
      inputs_(inputNames_.size()),
      live_(std::make_shared<std::atomic<int>>(0)) {}

OdbcStoredProc::~OdbcStoredProc() = default;

void OdbcStoredProc::Fail(const std::string& message) const { throw DatabaseError(name_ + ": " + message); }

Text OdbcStoredProc::CallText(const Text& procedureName, std::size_t inputs) {
  Text marks;
  for (std::size_t i = 0; i < inputs; ++i) marks += i == 0 ? "?" : ",?";
  return "{call " + procedureName + "(" + marks + ")}";
}

void OdbcStoredProc::Close() { run_.reset(); }

void OdbcStoredProc::SetParam(const std::string& name, const SecretText& value) {
  for (std::size_t i = 0; i < inputNames_.size(); ++i) {
    if (SameName(name, inputNames_[i])) {
      inputs_[i].emplace(value.Get());  // a password's earlier copy wiped
      return;
    }
  }
  Fail("Parameter '" + name + "' not found");
}

void OdbcStoredProc::Open() {
  try {
    Execute();
  } catch (const DatabaseError& error) {
    connection_.NoteFailure(error);
    throw;
  }
}

void OdbcStoredProc::Execute() {
  // A data set left open by a failed run is replaced by the new run.
  run_.reset();
  const int stuck = *live_;
  if (stuck >= kMostGivenUp) {
    Fail("the database has still not answered " + std::to_string(stuck) +
         " earlier calls that were given up; no new call is made until it does");
  }
  const bool reconnect = connection_.MustReconnect();
  std::shared_ptr<OdbcConnection::Handles> handles =
      reconnect ? std::make_shared<OdbcConnection::Handles>() : connection_.Shared();
  if (!reconnect && !handles->connected) Fail("the database connection is not open");
  run_ = std::make_shared<Run>(live_, std::move(handles), inputs_.size());
  Run& run = *run_;
  if (reconnect) run.connectFirst = connection_.KeptText();
  // The inputs go to the run and are Null again for the next one.
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (inputs_[i].has_value()) {
      run.inputs[i] = Cp1254ToSqlWideSecret(inputs_[i]->Get());
      run.indicators[i] = static_cast<SQLLEN>(run.inputs[i].Size() * sizeof(SQLWCHAR));
    }
    inputs_[i].reset();
  }
  // A reconnect that got through serves the next tries, whatever the call
  // did; one given up (run_ gone with it) does not.
  auto adopt = [&] {
    if (reconnect && run_ && run_->connection->connected) connection_.Adopt(run_->connection);
  };
  try {
    if (timeoutSeconds_ <= 0) Perform(run, name_, CallText(procedureName_, inputs_.size()), 0);
    else RunWithinLimit();
  } catch (...) {
    adopt();
    throw;
  }
  adopt();
}

// The driver keeps the limit only as far as the server does (psqlODBC's is
// the server's statement timeout, which a stopped backend never reaches, and
// its login limit): the run goes to a worker that this thread waits for only
// until the limit.
void OdbcStoredProc::RunWithinLimit() {
  auto run = run_;
  auto failure = std::make_shared<std::exception_ptr>();
  std::optional<CallWorker> started;
  try {
    started.emplace([run, failure, name = name_, text = CallText(procedureName_, inputs_.size()),
                     limit = timeoutSeconds_] {
      try {
        Perform(*run, name, text, limit);
      } catch (...) {
        *failure = std::current_exception();
      }
    });
  } catch (const PlatformError&) {
    throw DatabaseError("The database call could not be started: no thread could be made");
  }
  CallWorker& call = *started;
  if (!call.Wait(timeoutSeconds_ * 1000 + kDriverFirstMs)) {
    // psqlODBC's cancel opens a connection to the server and waits for it:
    // asked from another thread, so that a frozen host holds that thread
    // only, and the run is given up a moment later whether or not it returns.
    std::optional<CallWorker> cancel;
    try {
      cancel.emplace([run] {
        if (const SQLHSTMT statement = run->running.load()) SQLCancel(statement);
      });
    } catch (const PlatformError&) {
      // No thread for the cancel: the run is given up all the same.
    }
    if (!call.Wait(kCancelGraceMs)) {
      run_.reset();
      connection_.Abandon();
      Fail("the database did not answer within " + std::to_string(timeoutSeconds_) +
           " s; the call and its connection are given up");
    }
  }
  if (*failure) std::rethrow_exception(*failure);
}

// The run itself: the reconnect when there is one, the call, its first
// result set and its first row. It uses only what it is given, so that it
// can go on after the caller gave it up.
void OdbcStoredProc::Perform(Run& run, const std::string& name, const Text& callText, long limitSeconds) {
  const auto started = std::chrono::steady_clock::now();
  const char* what = name.c_str();
  // The bound inputs are let go once the call has run, on every road.
  struct Unbind {
    Run& run;
    ~Unbind() {
      run.running.store(SQL_NULL_HANDLE);
      if (run.statement) SQLFreeStmt(run.statement.Get(), SQL_RESET_PARAMS);
      run.inputs.clear();
    }
  };
  SQLHSTMT statement = SQL_NULL_HANDLE;
  {
    Unbind unbind{run};
    if (run.connectFirst) {
      SecretText16 text = std::move(*run.connectFirst);
      run.connectFirst.reset();
      ConnectHandles(*run.connection, text.Get(), limitSeconds);
    }
    run.statement = NewStatement(run.connection->dbc.Get(), what);
    statement = run.statement.Get();
    for (std::size_t i = 0; i < run.inputs.size(); ++i) {
      CheckOdbc(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                 SQL_WVARCHAR, kParamSize, 0, Writable(run.inputs[i]),
                                 static_cast<SQLLEN>((run.inputs[i].Size() + 1) * sizeof(SQLWCHAR)),
                                 &run.indicators[i]),
                SQL_HANDLE_STMT, statement, what);
    }
    // What the reconnect left of the limit, a whole second at least. A driver
    // that cannot limit a statement still runs it (both SQL Server drivers
    // and psqlODBC can).
    if (limitSeconds > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
      const long left = std::max(1L, limitSeconds - static_cast<long>(spent.count()));
      SQLSetStmtAttrW(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(left)), 0);
    }
    std::basic_string<SQLWCHAR> call = ToSqlWide(Cp1254ToUtf16(callText));
    run.running.store(statement);
    const SQLRETURN executed = SQLExecDirectW(statement, call.data(), static_cast<SQLINTEGER>(call.size()));
    if (executed != SQL_NO_DATA) CheckOdbc(executed, SQL_HANDLE_STMT, statement, what);
  }

  // Row counts of statements inside the procedure come before its first result set.
  SQLSMALLINT columns = 0;
  for (;;) {
    CheckOdbc(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement, what);
    if (columns > 0) break;
    const SQLRETURN more = SQLMoreResults(statement);
    if (more == SQL_NO_DATA) throw DatabaseError(name + ": the procedure returned no result set");
    CheckOdbc(more, SQL_HANDLE_STMT, statement, what);
  }
  std::vector<std::string> names;
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    CheckOdbc(SQLDescribeColW(statement, c, name, 256, &length, &type, &size, &digits, &nullable),
              SQL_HANDLE_STMT, statement, what);
    names.push_back(Utf16ToCp1254(FromSqlWide(name, length < 255 ? static_cast<std::size_t>(length) : 255)));
  }

  const SQLRETURN fetched = SQLFetch(statement);
  if (fetched == SQL_NO_DATA) {
    for (auto& name : names) run.row.emplace_back(std::move(name), std::nullopt);
    return;
  }
  CheckOdbc(fetched, SQL_HANDLE_STMT, statement, what);
  run.hasRow = true;
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
    run.row.emplace_back(std::move(names[c - 1]), ReadColumn(statement, c, what));
  }
}

bool OdbcStoredProc::HasRow() const { return run_ && run_->hasRow; }

std::optional<Text> OdbcStoredProc::Field(const std::string& name) {
  if (!run_ || run_->row.empty()) Fail("Cannot perform this operation on a closed dataset");
  for (const auto& [column, value] : run_->row) {
    if (SameName(column, name)) return value;
  }
  Fail("Field '" + name + "' not found");
}
