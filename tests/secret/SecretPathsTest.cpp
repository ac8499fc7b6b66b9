// No freed block holds the password or the connection text on their way to
// the database: the service's reply trimmed, unscrambled and widened as the
// handshake does it, the connection text read in both forms (also broken
// ones and the masking of a failure), the connection opened, reopened and
// refused, and the password trimmed and bound for the sign-in procedure, run
// natively through
// unixODBC and psqlODBC against the tests' PostgreSQL (TOVIRA_PG_PORT /
// TOVIRA_PG_USER / TOVIRA_PG_DB, set by scripts/run-tests.sh).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/Secret.h"
#include "base/Texts.h"
#include "context/Scrambler.h"
#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"
#include "platform/odbc/Odbc.h"
#include "tests/secret/FreedMemoryWatch.h"

using namespace freed_memory;

namespace {

// Seals by turning every bit, so that the sealed text is not the secret.
class FlippingProtection : public IMemoryProtection {
 public:
  std::size_t BlockSize() const override { return 16; }
  void Seal(unsigned char* data, std::size_t size) override { Flip(data, size); }
  void Unseal(unsigned char* data, std::size_t size) override { Flip(data, size); }

 private:
  static void Flip(unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(~data[i]);
  }
};

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

std::u16string Wide(const std::string& text) { return Cp1254ToUtf16(text); }

void ConnectionTextCases() {
  const std::string secret = kSecret;
  struct Case {
    const char* what;
    std::u16string text;
  };
  // Made before the watch: a test's own copies are not the launcher's.
  const std::vector<Case> usable = {
      {"an OLE DB text with the password as a property",
       Wide("Provider=SQLOLEDB.1;Data Source=db01;User ID=web;Password=" + secret + ";Connect Timeout=5")},
      {"an OLE DB text with the password quoted, in a newer provider",
       Wide("Provider=MSOLEDBSQL;Data Source=db01;Password=\"" + secret + "\";Encrypt=yes")},
      {"an OLE DB text with the password in its provider string",
       Wide("Provider=SQLNCLI11;Data Source=db01;Extended Properties=\"UID=web;PWD={" + secret + "}\"")},
      {"an ODBC text with the password in braces",
       Wide("Driver={PostgreSQL Unicode};Server=db01;Uid=web;Pwd={" + secret + "};")},
  };
  const std::vector<Case> broken = {
      {"an OLE DB text whose quoted password lacks its closing quote",
       Wide("Provider=SQLOLEDB.1;Data Source=db01;Password=\"" + secret)},
      {"an OLE DB text with an unknown key after the password",
       Wide("Provider=SQLOLEDB.1;Password=" + secret + ";Bogus Key=1")},
      {"an OLE DB text with the password and a segment without '='",
       Wide("Provider=SQLOLEDB.1;Password=" + secret + ";" + secret)},
  };
  const Text driverWords = "[28000] login failed for web with " + secret;
  const InstalledDrivers installed = [] {
    return std::vector<std::u16string>{u"SQL Server", u"ODBC Driver 18 for SQL Server"};
  };
  // The reply as the service sends it: scrambled, with blanks around it.
  constexpr std::uint16_t kKey = 0x5A00;
  const SecretText reply(" \r\n" + ScrambleText("Driver={PostgreSQL Unicode};Server=db01;Pwd={" + secret + "};", kKey) +
                         "\t");
  ExpectNoneHolds("the service's reply trimmed, unscrambled and widened", [&] {
    const SecretText16 wide = Cp1254ToUtf16(ScrambleText(Trim(reply), kKey));
    Expect(wide.Get().find(u"Pwd={") != std::u16string_view::npos, "the reply comes out as the connection text");
  });
  for (const Case& c : usable)
    ExpectNoneHolds(std::string("mapped and masked: ") + c.what, [&] {
      const OdbcConnectPlan plan = ToOdbcConnectPlan(c.text, installed);
      const Text shown = MaskConnectionValues(driverWords, plan);
      Expect(shown.find(secret) == Text::npos, std::string("the driver's words are masked: ") + c.what);
    });
  for (const Case& c : broken)
    ExpectNoneHolds(std::string("refused: ") + c.what, [&] {
      try {
        ToOdbcConnectPlan(c.text, installed);
        Expect(false, std::string("refused at all: ") + c.what);
      } catch (const DatabaseError& error) {
        Expect(error.Message().find(secret) == Text::npos, std::string("the refusal does not quote it: ") + c.what);
      }
    });
}

void DatabaseCases() {
  const char* port = Env("TOVIRA_PG_PORT");
  const char* user = Env("TOVIRA_PG_USER");
  const char* db = Env("TOVIRA_PG_DB");
  if (!port || !user || !db) {
    std::printf("skipped: the database cases, no PostgreSQL (TOVIRA_PG_PORT, TOVIRA_PG_USER, TOVIRA_PG_DB)\n");
    return;
  }
  const std::string secret = kSecret;
  // The server trusts loopback: the password travels but is not asked for.
  const std::u16string text = Wide(std::string("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=") + port +
                                   ";Database=" + db + ";Uid=" + user + ";Pwd={" + secret + "};");
  const std::u16string refused = Wide("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=" +
                                      std::string(user) + ";Pwd=" + secret + ";");
  const SecretText userName("ali");
  const SecretText password(" " + secret + "\t");  // as typed, trimmed before it is bound
  FlippingProtection protection;

  ExpectNoneHolds("the connection opened, reopened and closed", [&] {
    OdbcConnection connection(protection);
    connection.Open(text);
    connection.Reopen();
  });

  ExpectNoneHolds("a connection the server refuses", [&] {
    OdbcConnection connection(protection);
    try {
      connection.Open(refused);
      Expect(false, "the connection to port 1 is refused");
    } catch (const DatabaseError& error) {
      Expect(error.Message().find(secret) == Text::npos, "the refusal does not quote the password");
    }
  });

  OdbcConnection connection(protection);
  connection.Open(text);
  for (const long limit : {0L, 30L}) {
    const std::string how = limit ? "on a worker within a limit" : "on the calling thread";
    ExpectNoneHolds("the password bound and sent to the procedure, run " + how, [&] {
      OdbcStoredProc proc(connection, "pg_catalog.strpos", {"@KulAdi", "@Sifre"}, "proc_kontrol", limit);
      for (int round = 0; round < 2; ++round) {
        proc.Close();
        proc.SetParam("@KulAdi", Trim(userName));
        proc.SetParam("@Sifre", Trim(password));
        proc.Open();
        Expect(proc.Field("strpos") == std::optional<Text>("0"), "the procedure ran with both inputs, " + how);
      }
    });
  }
}

}  // namespace

int main() {
  ConnectionTextCases();
  DatabaseCases();
  return failures == 0 ? 0 : 1;
}
