// proc_kontrol against a real PostgreSQL through psqlODBC. The database comes
// from TOVIRA_PG_PORT / TOVIRA_PG_USER / TOVIRA_PG_DB (scripts/run-tests.sh).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "backoffice/SignIn.h"
#include "platform/odbc/OdbcCommon.h"
#include "tests/doubles/Fakes.h"

namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

void Exec(SQLHDBC dbc, const std::string& sql) {
  SQLHSTMT statement = SQLHSTMT{};
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_HANDLE_DBC, dbc, "test");
  std::basic_string<SQLWCHAR> wide = ToSqlWide(Cp1254ToUtf16(sql));
  const SQLRETURN ret = SQLExecDirectW(statement, wide.data(), static_cast<SQLINTEGER>(wide.size()));
  if (ret != SQL_SUCCESS && ret != SQL_SUCCESS_WITH_INFO && ret != SQL_NO_DATA) {
    try {
      ThrowOdbcError(SQL_HANDLE_STMT, statement, "test");
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_STMT, statement);
      throw;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// The first column of the first row, as text.
std::string Scalar(SQLHDBC dbc, const std::string& sql) {
  SQLHSTMT statement = SQLHSTMT{};
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_HANDLE_DBC, dbc, "test");
  std::basic_string<SQLWCHAR> wide = ToSqlWide(Cp1254ToUtf16(sql));
  SQLCHAR value[64] = {};
  SQLLEN length = 0;
  const bool ok = SQL_SUCCEEDED(SQLExecDirectW(statement, wide.data(), static_cast<SQLINTEGER>(wide.size()))) &&
                  SQL_SUCCEEDED(SQLFetch(statement)) &&
                  SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length));
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  if (!ok) throw DatabaseError("test: " + sql);
  return reinterpret_cast<const char*>(value);
}

// The sign-in function of these tests answers by the user name it is given.
const char* kSchemaSql = R"sql(
CREATE FUNCTION %S.sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
BEGIN
  CASE kuladi
    WHEN 'ok' THEN RETURN QUERY SELECT 'OK|S-1'::text;
    WHEN 'null' THEN RETURN QUERY SELECT NULL::text;
    WHEN 'empty' THEN RETURN QUERY SELECT ''::text;
    WHEN 'norow' THEN RETURN;
    WHEN 'two' THEN RETURN QUERY VALUES ('first'::text), ('second'::text);
    WHEN 'fail' THEN RAISE EXCEPTION 'sign-in refused by the test';
    WHEN 'slow' THEN PERFORM pg_sleep(30); RETURN QUERY SELECT 'OK|late'::text;
    -- The backend stops itself where no cancel reaches it, and leaves its
    -- pid in the file named by the password for the test to go on with.
    WHEN 'hang' THEN
      EXECUTE format('COPY (SELECT 1) TO PROGRAM %L', 'echo $PPID >> ' || sifre || '; kill -STOP $PPID');
      RETURN QUERY SELECT 'OK|late'::text;
    ELSE RETURN QUERY SELECT coalesce(kuladi, '<null>') || '/' || coalesce(sifre, '<null>')
                             || '/' || coalesce(length(sifre), -1)::text;
  END CASE;
END $$ LANGUAGE plpgsql;
CREATE FUNCTION %S.sp_Other(kuladi text, sifre text) RETURNS TABLE("Baska" text) AS $$
  SELECT 'x'::text $$ LANGUAGE sql;
)sql";

std::string WithSchema(std::string sql, const std::string& schema) {
  for (std::size_t at; (at = sql.find("%S")) != std::string::npos;) sql.replace(at, 2, schema);
  return sql;
}

// A host between the launcher and the test server that can freeze: frozen,
// it neither accepts (its kernel still queues new connections, as a stopped
// listener's does) nor passes a byte either way, so that neither a call nor
// the driver's cancel, which connects to the same host, ever hears back.
class FreezingHost {
 public:
  explicit FreezingHost(int serverPort) : serverPort_(serverPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no listener for the freezing host");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FreezingHost() {
    done_ = true;
    thread_.join();
    for (int fd : open_) close(fd);
    close(listener_);
  }
  int Port() const { return port_; }
  void Freeze() { frozen_ = true; }
  void Thaw() { frozen_ = false; }

 private:
  void Serve() {
    while (!done_) {
      if (frozen_) {
        usleep(10 * 1000);
        continue;
      }
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const auto& [client, server] : pairs_) {
        fds.push_back({client, POLLIN, 0});
        fds.push_back({server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 10) <= 0) continue;
      if (fds[0].revents & POLLIN) Accept();
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        const std::size_t pair = (i - 1) / 2;
        if (pair >= pairs_.size()) break;
        const int from = fds[i].fd;
        const int to = from == pairs_[pair].first ? pairs_[pair].second : pairs_[pair].first;
        char buffer[8192];
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got <= 0 || write(to, buffer, static_cast<std::size_t>(got)) != got) {
          shutdown(pairs_[pair].first, SHUT_RDWR);
          shutdown(pairs_[pair].second, SHUT_RDWR);
          pairs_.erase(pairs_.begin() + static_cast<long>(pair));
          break;
        }
      }
    }
  }

  void Accept() {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(serverPort_));
    open_.push_back(client);
    open_.push_back(server);
    if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pairs_.emplace_back(client, server);
    } else {
      shutdown(client, SHUT_RDWR);
    }
  }

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> frozen_{false}, done_{false};
  std::vector<std::pair<int, int>> pairs_;
  std::vector<int> open_;
  std::thread thread_;
};

class OdbcStoredProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = Env("TOVIRA_PG_PORT");
    const char* user = Env("TOVIRA_PG_USER");
    const char* db = Env("TOVIRA_PG_DB");
    if (!port || !user || !db) {
      GTEST_SKIP() << "TOVIRA_PG_PORT, TOVIRA_PG_USER and TOVIRA_PG_DB are not set: "
                      "no PostgreSQL for the ODBC tests (scripts/run-tests.sh starts one)";
    }
    const std::string text = std::string("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port +
                             ";Database=" + db + ";Uid=" + user + ";";
    connection_.Open(Cp1254ToUtf16(text));
    schema_ = "signin_test_" + std::to_string(getpid());
    Exec(connection_.Native().dbc.Get(), "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE; CREATE SCHEMA " + schema_);
    Exec(connection_.Native().dbc.Get(), WithSchema(kSchemaSql, schema_));
  }

  void TearDown() override {
    if (!schema_.empty()) Exec(connection_.Native().dbc.Get(), "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
  }

  // The procedure of this test's schema, with the sign-in's two inputs.
  OdbcStoredProc SignInProc(const std::string& name, long timeoutSeconds = 30) {
    return OdbcStoredProc(connection_, schema_ + name, {kUserNameInput, kPasswordInput}, "proc_kontrol",
                          timeoutSeconds);
  }

  // One run as the sign-in makes it.
  std::optional<Text> Run(OdbcStoredProc& proc, const std::optional<Text>& user,
                          const std::optional<Text>& password) {
    proc.Close();
    if (user) proc.SetParam(kUserNameInput, SecretText(*user));
    if (password) proc.SetParam(kPasswordInput, SecretText(*password));
    proc.Open();
    return proc.Field("Sonuc");
  }

  fakes::FakeMemoryProtection memory_;
  OdbcConnection connection_{memory_};
  std::string schema_;
};

TEST_F(OdbcStoredProcTest, AnswersAreReadFromTheFirstRowAndToldApart) {
  struct Case {
    const char* user;
    std::optional<Text> sonuc;
    bool hasRow;
  };
  const Case cases[] = {
      {"ok", Text("OK|S-1"), true},
      {"null", std::nullopt, true},
      {"empty", Text(""), true},
      {"norow", std::nullopt, false},
      {"two", Text("first"), true},
  };
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(Run(proc, Text(c.user), Text("pw")), c.sonuc);
    EXPECT_EQ(proc.HasRow(), c.hasRow);
  }
}

TEST_F(OdbcStoredProcTest, InputsArriveAsGivenWithoutSplicing) {
  const Text turkish = Cp1254FromUtf8(u8"Şifre ğüİı");
  const Text quote = "x' OR '1'='1";
  struct Case {
    std::optional<Text> user, password;
    Text expected;
  };
  const Case cases[] = {
      {Text("ali"), turkish, Cp1254FromUtf8(u8"ali/Şifre ğüİı/10")},
      {quote, Text("a\"b;--"), quote + "/a\"b;--/6"},
      {Text("ali"), std::nullopt, "ali/<null>/-1"},
      {Text(""), Text(""), "//0"},
  };
  for (const Case& c : cases) {
    OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Run(proc, c.user, c.password), c.expected);
  }
}

// Fifty characters is the declared size; a longer password either reaches the
// procedure whole or the driver refuses it, it is never cut.
TEST_F(OdbcStoredProcTest, LongInputsAreNeverCut) {
  for (std::size_t length : {50u, 51u, 120u, 4000u}) {
    SCOPED_TRACE(length);
    OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
    const Text password(length, 'p');
    try {
      EXPECT_EQ(Run(proc, Text("ali"), password), "ali/" + password + "/" + std::to_string(length));
    } catch (const DatabaseError& e) {
      ADD_FAILURE() << "refused: " << e.Message();
    }
  }
}

// The inputs go with the run that took them: a run without SetParam sends
// Null, not the password of the try before.
TEST_F(OdbcStoredProcTest, TheInputsAreNullAgainOnceARunTookThem) {
  for (long limit : {0L, 30L}) {
    SCOPED_TRACE(limit);
    OdbcStoredProc proc = SignInProc(".sp_B2bGiris", limit);
    EXPECT_EQ(Run(proc, Text("ali"), Text("gizli")), Text("ali/gizli/5"));
    EXPECT_EQ(Run(proc, std::nullopt, std::nullopt), Text("<null>/<null>/-1"));
    EXPECT_THROW(Run(proc, Text("fail"), Text("gizli")), DatabaseError);
    EXPECT_EQ(Run(proc, std::nullopt, std::nullopt), Text("<null>/<null>/-1")) << "after a failed run too";
  }
}

TEST_F(OdbcStoredProcTest, FailuresCarryTheDriversTextAndTheNextRunRecovers) {
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
  try {
    Run(proc, Text("fail"), Text("pw"));
    ADD_FAILURE() << "no failure";
  } catch (const DatabaseError& e) {
    EXPECT_NE(e.Message().find("sign-in refused by the test"), std::string::npos) << e.Message();
    EXPECT_FALSE(e.SqlState().empty());
  }
  // The failed run left the data set open; the next run's Close clears it.
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
  proc.Close();
  EXPECT_THROW(proc.Field("Sonuc"), DatabaseError);
}

TEST_F(OdbcStoredProcTest, MissingProcedureOrFieldIsAFailure) {
  {
    OdbcStoredProc proc = SignInProc(".sp_Yok");
    try {
      Run(proc, Text("ok"), Text("pw"));
      ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
      EXPECT_NE(e.Message().find("does not exist"), std::string::npos) << e.Message();
      EXPECT_EQ(e.Message().find("pw"), std::string::npos) << "the password must not show";
    }
  }
  {
    OdbcStoredProc proc = SignInProc(".sp_Other");
    try {
      Run(proc, Text("ok"), Text("pw"));
      ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
      EXPECT_NE(e.Message().find("Sonuc"), std::string::npos) << e.Message();
    }
  }
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
  EXPECT_THROW(proc.SetParam("@Baska", SecretText("x")), DatabaseError);
}

TEST_F(OdbcStoredProcTest, ARunPastItsLimitFailsAndTheNextRunWorks) {
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris", 1);
  try {
    Run(proc, Text("slow"), Text("pw"));
    ADD_FAILURE() << "no failure";
  } catch (const DatabaseError& e) {
    EXPECT_FALSE(e.SqlState().empty()) << e.Message();
  }
  EXPECT_FALSE(connection_.IsLost()) << "a time-out is not a lost connection";
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
}

// The backend stops answering in the middle of a run (SIGSTOP): the driver's
// limit is the server's, which never comes. The run fails at its limit and
// a moment after, its connection is given up, and a reopen signs in again
// while the old backend is still stopped. When the backend goes on, the
// call given up ends and closes its connection itself.
TEST_F(OdbcStoredProcTest, AStoppedBackendFailsTheRunAtItsLimitAndGivesUpItsConnection) {
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris", 1);
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
  proc.Close();
  const pid_t backend = static_cast<pid_t>(std::stol(Scalar(connection_.Native().dbc.Get(), "SELECT pg_backend_pid()")));
  ASSERT_EQ(kill(backend, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{backend};
  const auto start = std::chrono::steady_clock::now();
  try {
    Run(proc, Text("ok"), Text("pw"));
    ADD_FAILURE() << "no failure";
  } catch (const DatabaseError& e) {
    EXPECT_NE(e.Message().find("did not answer within 1 s"), std::string::npos) << e.Message();
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 1.0 + 1.0 + 1.5) << "the limit, the moment after the cancel and room for a busy machine";
  EXPECT_TRUE(connection_.IsLost());
  EXPECT_FALSE(connection_.IsOpen());
  proc.Close();
  connection_.Reopen();
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
  proc.Close();

  kill(backend, SIGCONT);
  const std::string stillThere = "SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(backend);
  for (int i = 0; i < 1000 && Scalar(connection_.Native().dbc.Get(), stillThere) != "0"; ++i) usleep(10 * 1000);
  EXPECT_EQ(Scalar(connection_.Native().dbc.Get(), stillThere), "0") << "the old session never ended";
}

// Backends that hang where no cancel reaches them: each run is given up at
// its limit with its connection, the next try reconnects; past a few such
// runs still stuck, a try fails at once and opens nothing. When the
// backends go on, what the runs held is let go and a try signs in.
TEST_F(OdbcStoredProcTest, GivenUpRunsDoNotPileUpAndGoWhenTheServerAnswers) {
  const std::string pids = "/tmp/tovira-hung-" + std::to_string(getpid());
  std::remove(pids.c_str());
  struct Resume {
    std::string file;
    ~Resume() {
      std::ifstream in(file);
      for (long pid; in >> pid;) kill(static_cast<pid_t>(pid), SIGCONT);
      std::remove(file.c_str());
    }
  } resume{pids};
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris", 1);
  for (int round = 0; round < OdbcStoredProc::kMostGivenUp; ++round) {
    SCOPED_TRACE(round);
    const auto start = std::chrono::steady_clock::now();
    try {
      Run(proc, Text("hang"), Text(pids));
      ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
      EXPECT_NE(e.Message().find("did not answer within 1 s"), std::string::npos) << e.Message();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.0 + 1.0 + 2.0) << "the limit, the moment after it and room for a busy machine";
    EXPECT_TRUE(connection_.IsLost());
    proc.Close();
    connection_.Reopen();
  }
  EXPECT_EQ(proc.GivenUpStillRunning(), OdbcStoredProc::kMostGivenUp);
  try {
    Run(proc, Text("ok"), Text("pw"));
    ADD_FAILURE() << "a run past the stuck ones";
  } catch (const DatabaseError& e) {
    EXPECT_NE(e.Message().find("has still not answered 2 earlier calls"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(connection_.MustReconnect()) << "nothing was opened";

  {
    Resume now{pids};
  }
  for (int i = 0; i < 1000 && proc.GivenUpStillRunning() > 0; ++i) usleep(10 * 1000);
  EXPECT_EQ(proc.GivenUpStillRunning(), 0) << "the given-up runs never ended";
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
}

// The whole host freezes in the middle of a call: the run is given up at its
// limit although the driver's cancel never returns, and the next try's
// reconnect keeps the same limit. When the host answers again, what the
// given-up runs hold is let go and a try signs in.
TEST_F(OdbcStoredProcTest, AFrozenHostHoldsNoTryPastItsLimit) {
  FreezingHost host(std::stoi(Env("TOVIRA_PG_PORT")));
  fakes::FakeMemoryProtection memory;
  OdbcConnection through(memory);
  through.Open(Cp1254ToUtf16(std::string("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=") +
                             std::to_string(host.Port()) + ";Database=" + Env("TOVIRA_PG_DB") +
                             ";Uid=" + Env("TOVIRA_PG_USER") + ";"));
  OdbcStoredProc proc(through, schema_ + ".sp_B2bGiris", {kUserNameInput, kPasswordInput}, "proc_kontrol", 1);
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
  host.Freeze();
  // Should a try hang after all, the host thaws at last, so the test ends.
  std::atomic<bool> over{false};
  std::thread thawAtLast([&] {
    for (int i = 0; i < 3000 && !over; ++i) usleep(10 * 1000);
    host.Thaw();
  });
  for (const char* what : {"the call", "the reconnect"}) {
    SCOPED_TRACE(what);
    proc.Close();
    if (through.IsLost()) through.Reopen();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Run(proc, Text("ok"), Text("pw")), DatabaseError);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.0 + 1.0 + 3.0) << "the limit, the moment after it and room for a busy machine";
  }
  over = true;
  thawAtLast.join();
  for (int i = 0; i < 1000 && proc.GivenUpStillRunning() > 0; ++i) usleep(10 * 1000);
  EXPECT_EQ(proc.GivenUpStillRunning(), 0) << "the given-up runs never ended";
  proc.Close();
  if (through.IsLost()) through.Reopen();
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
}

// The server ends the launcher's session (as a restart does): the run fails,
// the connection counts as lost, and a reopen brings it back.
TEST_F(OdbcStoredProcTest, ALostConnectionIsNoticedAndReopened) {
  OdbcStoredProc proc = SignInProc(".sp_B2bGiris");
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
  proc.Close();
  const std::string text = std::string("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=") + Env("TOVIRA_PG_PORT") +
                           ";Database=" + Env("TOVIRA_PG_DB") + ";Uid=" + Env("TOVIRA_PG_USER") + ";";
  fakes::FakeMemoryProtection memory;
  OdbcConnection other(memory);
  other.Open(Cp1254ToUtf16(text));
  const std::string pid = Scalar(connection_.Native().dbc.Get(), "SELECT pg_backend_pid()");
  Exec(other.Native().dbc.Get(), "SELECT pg_terminate_backend(" + pid + ")");
  EXPECT_THROW(Run(proc, Text("ok"), Text("pw")), DatabaseError);
  EXPECT_TRUE(connection_.IsLost());
  proc.Close();  // as the sign-in does: the data set on the old connection first
  connection_.Reopen();
  EXPECT_FALSE(connection_.IsLost());
  EXPECT_EQ(Run(proc, Text("ok"), Text("pw")), Text("OK|S-1"));
}

TEST(OdbcCallText, TheSameEscapeOnEveryDbms) {
  const struct {
    const char* name;
    std::size_t inputs;
    const char* call;
  } cases[] = {
      {"sp_B2bGiris", 2, "{call sp_B2bGiris(?,?)}"},
      {"dbo.sp_B2bGiris", 2, "{call dbo.sp_B2bGiris(?,?)}"},
      {"b2b.sp_Giris", 1, "{call b2b.sp_Giris(?)}"},
      {"sp_Yok", 0, "{call sp_Yok()}"},
  };
  for (const auto& c : cases) EXPECT_EQ(OdbcStoredProc::CallText(c.name, c.inputs), c.call) << c.name;
}

}  // namespace
