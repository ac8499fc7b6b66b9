// baglanti_data against the test run's own PostgreSQL through psqlODBC.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"
#include "platform/odbc/OdbcCommon.h"
#include "tests/doubles/Fakes.h"

namespace {

// The port stays text because it is only spliced into connection strings.
struct Server {
  std::string port, user, db;
};

// Gives nothing when a variable is unset or the port is empty. The null tests come before *port is
// read and before the strings are built, since neither may be done with a null pointer.
std::optional<Server> TestServer() {
  const char* port = std::getenv("TOVIRA_PG_PORT");
  const char* user = std::getenv("TOVIRA_PG_USER");
  const char* db = std::getenv("TOVIRA_PG_DB");
  if (!port || !user || !db || !*port) return std::nullopt;
  return Server{port, user, db};
}

std::u16string Wide(const std::string& text) { return Cp1254ToUtf16(text); }

// The port is passed apart from the server so that a test can aim at a closed one, such as "1",
// and keep everything else valid. The closing semicolon lets a caller append a further key.
std::u16string ConnectionText(const Server& s, const std::string& port, const std::string& password) {
  return Wide("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port + ";Database=" + s.db +
              ";Uid=" + s.user + ";Pwd=" + password + ";");
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on without a server. It also
// declares s in the test's own scope.
#define REQUIRE_SERVER(s)                                                                           \
  const auto s = TestServer();                                                                      \
  if (!s) GTEST_SKIP() << "TOVIRA_PG_PORT/USER/DB not set: run under scripts/run-tests.sh or after " \
                          "start_test_postgres of tests/support/postgres.sh";

TEST(OdbcConnection, OpensAndStaysOpen) {
  REQUIRE_SERVER(server);
  // Declared before the connection, which goes on using it, so that it is destroyed after the
  // connection.
  fakes::FakeMemoryProtection memory;
  OdbcConnection connection(memory);
  EXPECT_FALSE(connection.IsOpen());
  connection.Open(ConnectionText(*server, server->port, "Geheim-7"));
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_TRUE(connection.Native().connected);
  SQLWCHAR name[64] = {};
  SQLSMALLINT bytes = 0;
  // SQLGetInfoW counts in bytes, both for the buffer size and for the returned length, hence
  // sizeof(name) going in and the division coming out. With a two-byte SQLWCHAR the ten letters of
  // the name come back as 20.
  ASSERT_EQ(SQLGetInfoW(connection.Native().dbc.Get(), SQL_DBMS_NAME, name, sizeof(name), &bytes), SQL_SUCCESS);
  EXPECT_EQ(Utf16ToCp1254(FromSqlWide(name, bytes / sizeof(SQLWCHAR))), "PostgreSQL");
  EXPECT_THROW(connection.Open(ConnectionText(*server, server->port, "")), DatabaseError);
  EXPECT_TRUE(connection.IsOpen()) << "a second open leaves the first connection alone";
}

TEST(OdbcConnection, FailuresCarryTheDriversWordsButNeverThePassword) {
  REQUIRE_SERVER(server);
  const std::string secret = "Pw-9xQ!secret";
  const struct {
    const char* name;
    std::u16string text;
    bool driverSpeaks;  // the words come from the driver, with a SQLSTATE
  } cases[] = {
      {"closed port", ConnectionText(*server, "1", secret), true},
      {"unknown database", Wide("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + server->port +
                                ";Database=nosuchdb;Uid=" + server->user + ";Pwd=" + secret), true},
      {"unknown driver", Wide("Driver={No Such Driver};Server=x;Pwd=" + secret), true},
      {"empty", u"", false},
      {"garbage", Wide("garbage " + secret), false},
      {"OLE DB form of another provider", Wide("Provider=MSDASQL;Password=" + secret), false},
  };
  for (const auto& c : cases) {
    fakes::FakeMemoryProtection memory;
    OdbcConnection connection(memory);
    try {
      connection.Open(c.text);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << c.name << ": opened";
    } catch (const DatabaseError& error) {
      EXPECT_FALSE(error.Message().empty()) << c.name;
      EXPECT_EQ(error.Message().find(secret), Text::npos) << c.name << ": " << error.Message();
      // Nor the server, the database or the driver's name the text gave.
      for (const char* value : {"127.0.0.1", "nosuchdb", "No Such Driver"})
        EXPECT_EQ(error.Message().find(value), Text::npos) << c.name << ": " << error.Message();
      // Where the driver speaks, its five-character SQLSTATE must be held by the error and also
      // stand in square brackets in the message. The other rows are only required to have some
      // text.
      if (c.driverSpeaks) {
        EXPECT_EQ(error.SqlState().size(), 5u) << c.name << ": " << error.Message();
        EXPECT_NE(error.Message().find("[" + error.SqlState() + "]"), Text::npos) << c.name;
      }
    }
    EXPECT_FALSE(connection.IsOpen()) << c.name;
  }
}

// A text of 65,536 + n characters would reach the real driver as its first
// n: here a whole good text, so that the cut one would connect.
TEST(OdbcConnection, ATextTooLongForTheDriverNeverConnectsCut) {
  REQUIRE_SERVER(server);
  const std::u16string good = ConnectionText(*server, server->port, "");
  const std::u16string tail = u"Pqopt={application_name=";
  // The tail has 24 characters, so 65,511 letters and the closing brace bring the added part to
  // exactly 65,536. A length cut to 16 bits would then equal good.size(), and the cut would fall
  // right at the end of the good text.
  const std::u16string text = good + tail + std::u16string(65536 - tail.size() - 1, u'a') + u"}";
  ASSERT_EQ(text.size(), 65536 + good.size());
  fakes::FakeMemoryProtection memory;
  OdbcConnection connection(memory);
  EXPECT_THROW(connection.Open(text), DatabaseError);
  EXPECT_FALSE(connection.IsOpen());
}

// One object serves both opens, so a failed Open must leave nothing behind that stops the next
// one.
TEST(OdbcConnection, AFailedOpenCanBeFollowedByAGoodOne) {
  REQUIRE_SERVER(server);
  fakes::FakeMemoryProtection memory;
  OdbcConnection connection(memory);
  EXPECT_THROW(connection.Open(ConnectionText(*server, "1", "x")), DatabaseError);
  connection.Open(ConnectionText(*server, server->port, "x"));
  EXPECT_TRUE(connection.IsOpen());
}

// Follows the connection text through its life: it is sealed once by a successful Open, left alone
// by Reopen, and unsealed once when the next run really reconnects. The counters of the fake show
// at which step each happens.
TEST(OdbcConnection, ReopensWithTheTextKeptSealed) {
  REQUIRE_SERVER(server);
  fakes::FakeMemoryProtection memory;
  OdbcConnection connection(memory);
  EXPECT_THROW(connection.Reopen(), DatabaseError) << "nothing kept before an open";
  EXPECT_THROW(connection.Open(ConnectionText(*server, "1", "x")), DatabaseError);
  EXPECT_EQ(memory.seals, 0) << "a failed open keeps nothing";
  connection.Open(ConnectionText(*server, server->port, "x"));
  EXPECT_EQ(memory.seals, 1);
  // The reconnect happens in the next run, on its worker and within its limit.
  connection.Reopen();
  // Reopen by itself has not touched the sealed text, yet the connection already stops counting as
  // lost.
  EXPECT_EQ(memory.unseals, 0);
  EXPECT_FALSE(connection.IsLost());
  // This function is built into PostgreSQL and takes no inputs, so the run needs no schema of its
  // own. The last argument is its limit in seconds.
  OdbcStoredProc proc(connection, "pg_catalog.version", {}, "proc_kontrol", 30);
  proc.Open();
  EXPECT_EQ(memory.unseals, 1);
  // value_or turns a missing value into an empty text, so that a Null fails the check instead of
  // throwing.
  EXPECT_NE(proc.Field("version").value_or("").find("PostgreSQL"), std::string::npos);
  EXPECT_TRUE(connection.IsOpen());
  EXPECT_FALSE(connection.MustReconnect());
}

// A driver may say one thing twice, in two records or inside one (psqlODBC
// after a restart: "The connection has been lost;\nThe connection has been
// lost."): each phrase is shown once.
TEST(OdbcDiagnostics, EachPhraseIsShownOnce) {
  // The rows pin down how records are joined. A message is split at its line breaks, and blanks
  // around a phrase and a closing semicolon or full stop are dropped, which is why "lost;" and
  // "lost." count as the same phrase. The state stands once before a record's first phrase,
  // phrases are parted by CR LF, and a record with nothing new to say adds no line, not even its
  // state.
  const struct {
    const char* name;
    std::vector<DiagnosticRecord> records;
    Text shown;
  } cases[] = {
      {"one record", {{"42883", "ERROR: function x does not exist"}}, "[42883] ERROR: function x does not exist"},
      {"repeated inside one record",
       {{"08S01", "The connection has been lost;\nThe connection has been lost."}},
       "[08S01] The connection has been lost"},
      {"repeated across records",
       {{"08S01", "The connection has been lost"}, {"08S01", "The connection has been lost;\nThe connection has been lost."}},
       "[08S01] The connection has been lost"},
      {"two phrases of one record", {{"57014", "ERROR: canceling statement;\nwhile running the call"}},
       "[57014] ERROR: canceling statement\r\nwhile running the call"},
      {"two records", {{"08001", "could not connect"}, {"01000", "a warning"}},
       "[08001] could not connect\r\n[01000] a warning"},
      {"blank lines and an empty record", {{"HY000", "\n  first  \n\n"}, {"HY000", ""}}, "[HY000] first"},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinDiagnostics(c.records), c.shown) << c.name;
}

TEST(SealedText, HoldsNothingInTheClearAndWipesItself) {
  fakes::FakeMemoryProtection memory;
  SealedText sealed(memory);
  EXPECT_TRUE(sealed.Empty());
  const std::u16string text = u"Driver={X};PWD=Gizli-Şifre;";
  sealed.Keep(text);
  const std::vector<unsigned char>& bytes = sealed.SealedBytes();
  // The sealed bytes fill whole blocks of the protection, whatever the length of the text, so
  // Reveal has to restore the exact length itself.
  EXPECT_EQ(bytes.size() % memory.BlockSize(), 0u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("G\0i"), std::string::npos);
  // UTF-16 stores this letter as the byte 0x47 beside a zero byte, so it would be found here if
  // the text were kept as it is.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find('G'), std::string::npos);
  EXPECT_EQ(sealed.Reveal().Reveal(), text);
  EXPECT_EQ(sealed.Reveal().Reveal(), text) << "revealing leaves it sealed";
  // Keep replaces the earlier text and does not add to it, and an empty text can be kept and
  // revealed like any other.
  sealed.Keep(u"");
  EXPECT_EQ(sealed.Reveal().Reveal(), u"");
  sealed.Clear();
  EXPECT_TRUE(sealed.Empty());
}

}  // namespace
