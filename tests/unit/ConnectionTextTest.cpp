// The connection text in its two published forms, made into ODBC strings.
#include <gtest/gtest.h>

#include <set>

#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"

namespace {

// Only A to Z are shifted, whatever the locale, so Turkish letters stay as they are. The tests use
// it to bring a row's key to the small letters in which the keyword table and the error messages
// write keys.
std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// One row per keyword of the table, as a text would spell it.
struct KeywordCase {
  const char16_t* key;
  const char16_t* value;
  const char16_t* odbc;  // after "Driver={SQL Server};"; nullptr: refused
  // Empty means the text sets no login timeout. That is not the same as 0, which the Connection
  // Timeout row expects as a real value.
  std::optional<long> timeout = {};
};

// Several spellings lead to one ODBC keyword: Data Source and Server both become Server, while
// Network Address, Address and Addr become Address. Switches are brought to one form, so True and
// yes become Yes and SSPI becomes Trusted_Connection=Yes; names and paths go through as typed. An
// empty odbc text means accepted but not passed to the driver, which also holds for the timeouts,
// since they leave the text and come back as a number. Only nullptr means refused.
const KeywordCase kKeywordCases[] = {
    {u"Provider", u"SQLOLEDB", u""},
    {u"Data Source", u"db01", u"Server=db01;"},
    {u"Server", u"db01\\KASA", u"Server=db01\\KASA;"},
    {u"Network Address", u"10.0.0.5,1433", u"Address=10.0.0.5,1433;"},
    {u"Address", u"tcp:db01,1433", u"Address=tcp:db01,1433;"},
    {u"Addr", u"db01", u"Address=db01;"},
    {u"Initial Catalog", u"B2b", u"Database=B2b;"},
    {u"Database", u"B2b", u"Database=B2b;"},
    {u"User ID", u"web", u"UID=web;"},
    {u"UID", u"web", u"UID=web;"},
    {u"Password", u"s3cret", u"PWD=s3cret;"},
    {u"PWD", u"s3cret", u"PWD=s3cret;"},
    {u"Integrated Security", u"SSPI", u"Trusted_Connection=Yes;"},
    {u"Trusted_Connection", u"yes", u"Trusted_Connection=Yes;"},
    {u"Authentication", u"SqlPassword", u"Authentication=SqlPassword;"},
    {u"Application Name", u"Tovira B2b", u"APP=Tovira B2b;"},
    {u"APP", u"Tovira", u"APP=Tovira;"},
    {u"Workstation ID", u"KASA1", u"WSID=KASA1;"},
    {u"WSID", u"KASA1", u"WSID=KASA1;"},
    {u"Network Library", u"DBMSSOCN", u"Network=DBMSSOCN;"},
    {u"Network", u"DBNETLIB", u"Network=DBNETLIB;"},
    {u"Net", u"dbnmpntw", u"Network=dbnmpntw;"},
    {u"Current Language", u"Türkçe", u"Language=Türkçe;"},
    {u"Language", u"us_english", u"Language=us_english;"},
    {u"Initial File Name", u"C:\\Veri\\b2b.mdf", u"AttachDBFileName=C:\\Veri\\b2b.mdf;"},
    {u"AttachDBFileName", u"C:\\Veri\\b2b.mdf", u"AttachDBFileName=C:\\Veri\\b2b.mdf;"},
    {u"Auto Translate", u"True", u"AutoTranslate=Yes;"},
    {u"AutoTranslate", u"no", u"AutoTranslate=No;"},
    {u"Use Encryption for Data", u"Mandatory", u"Encrypt=Yes;"},
    {u"Encrypt", u"strict", u"Encrypt=Strict;"},
    {u"Trust Server Certificate", u"False", u"TrustServerCertificate=No;"},
    {u"TrustServerCertificate", u"yes", u"TrustServerCertificate=Yes;"},
    {u"Host Name In Certificate", u"db01.example", u"HostnameInCertificate=db01.example;"},
    {u"HostNameInCertificate", u"db01.example", u"HostnameInCertificate=db01.example;"},
    {u"Server Certificate", u"C:\\certs\\db01.cer", u"ServerCertificate=C:\\certs\\db01.cer;"},
    {u"ServerCertificate", u"C:\\certs\\db01.cer", u"ServerCertificate=C:\\certs\\db01.cer;"},
    {u"Server SPN", u"MSSQLSvc/db01:1433", u"ServerSPN=MSSQLSvc/db01:1433;"},
    {u"ServerSPN", u"MSSQLSvc/db01:1433", u"ServerSPN=MSSQLSvc/db01:1433;"},
    {u"Failover Partner", u"db02", u"Failover_Partner=db02;"},
    {u"FailoverPartner", u"db02", u"Failover_Partner=db02;"},
    {u"Failover Partner SPN", u"MSSQLSvc/db02", u"FailoverPartnerSPN=MSSQLSvc/db02;"},
    {u"FailoverPartnerSPN", u"MSSQLSvc/db02", u"FailoverPartnerSPN=MSSQLSvc/db02;"},
    {u"Application Intent", u"ReadOnly", u"ApplicationIntent=ReadOnly;"},
    {u"ApplicationIntent", u"ReadWrite", u"ApplicationIntent=ReadWrite;"},
    {u"MultiSubnetFailover", u"True", u"MultiSubnetFailover=Yes;"},
    {u"TransparentNetworkIPResolution", u"False", u"TransparentNetworkIPResolution=No;"},
    {u"MARS Connection", u"False", u"MARS_Connection=No;"},
    {u"MarsConn", u"yes", u"MARS_Connection=Yes;"},
    {u"Connect Retry Count", u"3", u"ConnectRetryCount=3;"},
    {u"ConnectRetryCount", u"3", u"ConnectRetryCount=3;"},
    {u"Connect Retry Interval", u"10", u"ConnectRetryInterval=10;"},
    {u"ConnectRetryInterval", u"10", u"ConnectRetryInterval=10;"},
    {u"Connect Timeout", u"7", u"", 7},
    {u"Connection Timeout", u"0", u"", 0},
    {u"Timeout", u"20", u"", 20},
    {u"Extended Properties", u"\"Server=db01;Trusted_Connection=yes\"", u"Server=db01;Trusted_Connection=Yes;"},
    // Dropped: they only tune the OLE DB provider or ADO.
    {u"Persist Security Info", u"True", u""},
    {u"PersistSensitive", u"no", u""},
    {u"Packet Size", u"4096", u""},
    {u"PacketSize", u"8192", u""},
    {u"Use Procedure for Prepare", u"1", u""},
    {u"UseProcForPrepare", u"0", u""},
    {u"Tag with column collation when possible", u"False", u""},
    {u"DataTypeCompatibility", u"80", u""},
    {u"Use FMTONLY", u"true", u""},
    {u"UseFMTONLY", u"yes", u""},
    {u"Locale Identifier", u"1055", u""},
    {u"General Timeout", u"0", u""},
    {u"OLE DB Services", u"-2", u""},
    {u"Prompt", u"NoPrompt", u""},
    {u"Window Handle", u"0", u""},
    {u"Mode", u"ReadWrite", u""},
    // Neither: refused, the key named.
    {u"Access Token", u"eyJ0eXAi", nullptr},
    {u"Old Password", u"eski", nullptr},
    {u"File Name", u"C:\\b2b.udl", nullptr},
};

// Runs one key at a time through ToOdbcConnectPlan. A refused key must raise a DatabaseError that
// names the key, so the user can find it, but not its value, which may be a token or a password.
// Any other key must give exactly the expected text behind the driver, and the expected timeout.
TEST(ConnectionText, EveryOleDbKeywordIsMappedDroppedOrRefused) {
  for (const KeywordCase& c : kKeywordCases) {
    // The provider in front fixes the OLE DB reading. Without it an unknown key could make the
    // whole text count as the ODBC form, which is passed on unread, and the refused rows would be
    // accepted. In the Provider row the key simply appears twice.
    const std::u16string text = std::u16string(u"Provider=SQLOLEDB.1;") + c.key + u"=" + c.value;
    SCOPED_TRACE(Utf16ToCp1254(text));
    if (!c.odbc) {
      try {
        ToOdbcConnectPlan(text);
        // Reached only when the call did not throw.
        ADD_FAILURE() << "accepted";
      } catch (const DatabaseError& error) {
        // Messages write the key in small letters, so the row's spelling is lowered before the
        // search.
        EXPECT_NE(error.Message().find(Utf16ToCp1254(LowerAscii(c.key))), Text::npos) << error.Message();
        EXPECT_EQ(error.Message().find(Utf16ToCp1254(c.value)), Text::npos) << error.Message();
      }
      continue;
    }
    const OdbcConnectPlan plan = ToOdbcConnectPlan(text);
    EXPECT_EQ(plan.text.Reveal(), std::u16string(u"Driver={SQL Server};") + c.odbc);
    EXPECT_EQ(plan.loginTimeoutSeconds, c.timeout);
  }
}

// Fails when a keyword is added to the table without a row above. The check goes one way only:
// rows for refused keys need no entry in the table.
TEST(ConnectionText, TheKeywordTableHasATestRowForEachKeyword) {
  std::set<std::u16string> tested;
  for (const KeywordCase& c : kKeywordCases) tested.insert(LowerAscii(c.key));
  // The set holds lowered keys, so a table name has to be in small letters to be found.
  for (const OleDbKeyword& keyword : OleDbKeywordTable())
    EXPECT_TRUE(tested.count(keyword.name)) << Utf16ToCp1254(keyword.name);
}

// A whole connection text, the exact ODBC text it must become, and the login timeout taken out of
// it. Empty braces in the last place mean no timeout.
struct MappingCase {
  const char16_t* given;
  const char16_t* odbc;
  std::optional<long> timeout;
};

// The ODBC keys come out in the order of the given text, behind the driver, and the comparison is
// exact, so a changed order fails as well as a changed value. Spaces around keys and values, empty
// pieces between semicolons and the letter case of keys make no difference.
TEST(ConnectionText, OleDbTextsAsServicesServeThem) {
  // A replaced value keeps the place of the first: Server=inner from the extended properties, then
  // UID, then Server=loose gives Server=loose;UID=u. Rank goes before order: with Timeout=9,
  // Connect Timeout=4 and Timeout=8 the result is 4, because Connect Timeout is the property name
  // and the later Timeout cannot override it. Integrated Security=False after SSPI removes the key
  // instead of writing No. The password a;b}c needs braces, and its closing brace is doubled:
  // {a;b}}c}.
  const MappingCase cases[] = {
      {u"Provider=SQLOLEDB.1;Data Source=db01;Initial Catalog=B2b;User ID=web;Password=s3cret",
       u"Driver={SQL Server};Server=db01;Database=B2b;UID=web;PWD=s3cret;", {}},
      // The text the common builder writes, and the same with the keys it adds.
      {u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=B2b;"
       u"Data Source=10.0.0.5,1433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
       u"Workstation ID=KASA1;Use Encryption for Data=False;Tag with column collation when possible=False",
       u"Driver={SQL Server};PWD=pw;UID=sa;Database=B2b;Server=10.0.0.5,1433;AutoTranslate=Yes;WSID=KASA1;"
       u"Encrypt=No;", {}},
      {u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=B2b;"
       u"Data Source=db01;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
       u"Workstation ID=KASA1;Use Encryption for Data=False;Tag with column collation when possible=False;"
       u"Locale Identifier=1055;General Timeout=0;OLE DB Services=-2;Prompt=NoPrompt;Connect Timeout=15",
       u"Driver={SQL Server};PWD=pw;UID=sa;Database=B2b;Server=db01;AutoTranslate=Yes;WSID=KASA1;Encrypt=No;", 15},
      {u"Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=B2b;Data Source=.\\SQLEXPRESS",
       u"Driver={SQL Server};Trusted_Connection=Yes;Database=B2b;Server=.\\SQLEXPRESS;", {}},
      {u"provider=sqloledb.1; data source = db01 ; Application Name=Tovira B2b;Network Library=DBMSSOCN;Connect Timeout=7;",
       u"Driver={SQL Server};Server=db01;APP=Tovira B2b;Network=DBMSSOCN;", 7},
      // Values that need braces by the ODBC rules; quotes of the OLE DB form.
      {u"Provider=SQLOLEDB.1;Data Source=db01;User ID=web;Password=\"a;b}c\"",
       u"Driver={SQL Server};Server=db01;UID=web;PWD={a;b}}c};", {}},
      {u"Provider=SQLOLEDB.1;Password='it''s';Data Source=db01", u"Driver={SQL Server};PWD=it's;Server=db01;", {}},
      {u"Provider=SQLOLEDB.1;Password=\" padded \";Data Source=db01", u"Driver={SQL Server};PWD={ padded };Server=db01;", {}},
      {u";;Provider=SQLOLEDB.1;;; ;Data Source=db01;;", u"Driver={SQL Server};Server=db01;", {}},
      // A later value of a key replaces the earlier one; a property name
      // outranks the provider-string keyword of the same setting.
      {u"Provider=SQLOLEDB.1;Data Source=old;Data Source=new", u"Driver={SQL Server};Server=new;", {}},
      {u"Provider=SQLOLEDB.1;Data Source=prop;Server=loose", u"Driver={SQL Server};Server=prop;", {}},
      {u"Provider=SQLOLEDB.1;Server=loose;Data Source=prop", u"Driver={SQL Server};Server=prop;", {}},
      {u"Provider=SQLOLEDB.1;Extended Properties=\"Server=inner;UID=u\";Server=loose",
       u"Driver={SQL Server};Server=loose;UID=u;", {}},
      {u"Provider=SQLOLEDB.1;Timeout=9;Connect Timeout=4;Timeout=8", u"Driver={SQL Server};", 4},
      {u"Provider=SQLOLEDB.1;Integrated Security=SSPI;Integrated Security=False;Data Source=db01",
       u"Driver={SQL Server};Server=db01;", {}},
      {u"Provider=SQLOLEDB.1;Data Source=şube;User ID=kullanıcı", u"Driver={SQL Server};Server=şube;UID=kullanıcı;", {}},
  };
  for (const auto& c : cases) {
    const OdbcConnectPlan plan = ToOdbcConnectPlan(c.given);
    EXPECT_EQ(plan.text.Reveal(), c.odbc) << Utf16ToCp1254(c.given);
    EXPECT_EQ(plan.loginTimeoutSeconds, c.timeout) << Utf16ToCp1254(c.given);
  }
}

// The connection component carries the provider SQLOLEDB.1 apart from its
// text: a text of OLE DB keys without one is opened through SQLOLEDB.
TEST(ConnectionText, AnOleDbTextWithoutAProviderIsReadAsSqlOleDb) {
  // These texts name neither a provider nor a driver, and all their keys are OLE DB keys, which is
  // what makes them readable this way. One foreign key such as Port would turn the same text into
  // the ODBC form.
  const MappingCase cases[] = {
      {u"Password=pw;User ID=web;Initial Catalog=B2b;Data Source=db01",
       u"Driver={SQL Server};PWD=pw;UID=web;Database=B2b;Server=db01;", {}},
      {u"Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=B2b;Data Source=db01;"
       u"Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Workstation ID=KASA1;"
       u"Use Encryption for Data=False;Tag with column collation when possible=False;Connect Timeout=7",
       u"Driver={SQL Server};PWD=pw;UID=sa;Database=B2b;Server=db01;AutoTranslate=Yes;WSID=KASA1;Encrypt=No;", 7},
      {u"Integrated Security=SSPI;Initial Catalog=B2b;Data Source=.\\SQLEXPRESS",
       u"Driver={SQL Server};Trusted_Connection=Yes;Database=B2b;Server=.\\SQLEXPRESS;", {}},
      // The provider-string keywords, which ODBC's SQL Server drivers share.
      {u"Server=db01;Database=B2b;UID=web;PWD=pw", u"Driver={SQL Server};Server=db01;Database=B2b;UID=web;PWD=pw;", {}},
      // Quotes of the OLE DB form, also around what an ODBC reading takes for keys.
      {u"Data Source=db01;Password=\"a;b=c\"", u"Driver={SQL Server};Server=db01;PWD={a;b=c};", {}},
      {u" ;Data Source = db01 ;; User ID=web; ", u"Driver={SQL Server};Server=db01;UID=web;", {}},
  };
  for (const auto& c : cases) {
    // Counts how often the list of installed drivers is asked for. SQLOLEDB maps to the fixed
    // driver name SQL Server, so the list must not be needed at all.
    int asked = 0;
    const OdbcConnectPlan plan = ToOdbcConnectPlan(c.given, [&] { ++asked; return std::vector<std::u16string>{}; });
    EXPECT_EQ(plan.text.Reveal(), c.odbc) << Utf16ToCp1254(c.given);
    EXPECT_EQ(plan.loginTimeoutSeconds, c.timeout) << Utf16ToCp1254(c.given);
    EXPECT_EQ(asked, 0) << Utf16ToCp1254(c.given);
  }
  // The password is kept without its OLE DB quotes and without the braces that the ODBC text puts
  // around it.
  EXPECT_EQ(ToOdbcConnectPlan(u"Data Source=db01;Password=\"p;w\"").password.Reveal(), u"p;w");
}

TEST(ConnectionText, NewerProvidersTakeTheNewestSqlServerDriverInstalled) {
  const std::vector<std::u16string> none = {u"PostgreSQL Unicode"};
  // The newest driver stands neither first nor last, so choosing by position would fail.
  const std::vector<std::u16string> many = {u"SQL Server", u"ODBC Driver 17 for SQL Server",
                                            u"SQL Server Native Client 11.0", u"ODBC Driver 18 for SQL Server",
                                            u"ODBC Driver 13.1 for SQL Server", u"PostgreSQL Unicode"};
  const std::vector<std::u16string> older = {u"SQL Native Client", u"SQL Server Native Client 10.0",
                                             u"ODBC Driver 13.1 for SQL Server", u"ODBC Driver 13 for SQL Server"};
  struct Case {
    const char16_t* provider;
    const std::vector<std::u16string>* installed;
    const char16_t* odbc;
  };
  // Encrypt=No is added only where driver 18 takes the place of an older provider, to keep the
  // behaviour that provider had. With driver 13.1 nothing is added, and MSOLEDBSQL19 is left to
  // the driver's own default.
  const Case cases[] = {
      {u"SQLOLEDB.1", &many, u"Driver={SQL Server};Server=db;"},
      {u"SQLNCLI", &none, u"Driver={SQL Server};Server=db;"},
      {u"SQLNCLI10", &older, u"Driver={ODBC Driver 13.1 for SQL Server};Server=db;"},
      {u"SQLNCLI11.1", &older, u"Driver={ODBC Driver 13.1 for SQL Server};Server=db;"},
      // Driver 18 encrypts by default, the providers before MSOLEDBSQL19 did not.
      {u"SQLNCLI11", &many, u"Driver={ODBC Driver 18 for SQL Server};Server=db;Encrypt=No;"},
      {u"msoledbsql", &many, u"Driver={ODBC Driver 18 for SQL Server};Server=db;Encrypt=No;"},
      {u"MSOLEDBSQL19", &many, u"Driver={ODBC Driver 18 for SQL Server};Server=db;"},
      {u"MSOLEDBSQL19.1", &none, u"Driver={SQL Server};Server=db;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToCp1254(c.provider));
    int asked = 0;
    const OdbcConnectPlan plan = ToOdbcConnectPlan(std::u16string(u"Provider=") + c.provider + u";Data Source=db",
                                                   [&] { ++asked; return *c.installed; });
    EXPECT_EQ(plan.text.Reveal(), c.odbc);
    // The list is asked for at most once per text, and need not be asked for at all under
    // SQLOLEDB.
    EXPECT_LE(asked, 1);
  }
  // A text that sets encryption itself keeps its setting: Encrypt=Yes stands alone, with no
  // Encrypt=No added behind it.
  EXPECT_EQ(ToOdbcConnectPlan(u"Provider=SQLNCLI11;Data Source=db;Use Encryption for Data=True",
                              [&] { return many; }).text.Reveal(),
            u"Driver={ODBC Driver 18 for SQL Server};Server=db;Encrypt=Yes;");
}

// The family of the driver counts before its number: ODBC Driver 11 beats Native Client 11.0.
// Within a family the numbers are compared as numbers, so 18 beats 9, which a comparison of texts
// would get wrong, and 13.1 beats 13. A name must fit the pattern from its first character and
// hold a number; those with x, with nothing or with a word in front are ignored. With no match the
// answer is SQL Server.
TEST(ConnectionText, NewestDriverByGeneration) {
  const struct {
    std::vector<std::u16string> installed;
    const char16_t* newest;
  } cases[] = {
      {{}, u"SQL Server"},
      {{u"SQL Server", u"PostgreSQL ANSI"}, u"SQL Server"},
      {{u"SQL Native Client", u"SQL Server Native Client 11.0", u"SQL Server Native Client 10.0"},
       u"SQL Server Native Client 11.0"},
      {{u"ODBC Driver 11 for SQL Server", u"SQL Server Native Client 11.0"}, u"ODBC Driver 11 for SQL Server"},
      {{u"ODBC Driver 13 for SQL Server", u"ODBC Driver 13.1 for SQL Server"}, u"ODBC Driver 13.1 for SQL Server"},
      {{u"ODBC Driver 9 for SQL Server", u"ODBC Driver 18 for SQL Server", u"ODBC Driver 17 for SQL Server"},
       u"ODBC Driver 18 for SQL Server"},
      {{u"ODBC Driver x for SQL Server", u"ODBC Driver  for SQL Server", u"My ODBC Driver 99 for SQL Server"},
       u"SQL Server"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewestSqlServerDriver(c.installed), c.newest);
}

// The result must equal the input to the last character, including key spelling and braces. A
// driver, DSN or FILEDSN key anywhere decides for the ODBC form, even among OLE DB keys. In the
// last row the OLE DB rules know no braces and would cut PWD={a;b} at the semicolon, leaving b}
// without an equals sign, so the text is taken as ODBC.
TEST(ConnectionText, OdbcFormGoesAsItStands) {
  const char16_t* cases[] = {
      u"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=b2b;Uid=web;Pwd={x;y}",
      u"DSN=B2b;UID=web;PWD=pw",
      u"Driver={ODBC Driver 18 for SQL Server};Server=tcp:db01,1433;Encrypt=yes;",
      // A provider inside a braced value does not make it the OLE DB form.
      u"Driver={SQL Server};Server=db01;PWD={x;Provider=SQLOLEDB.1}",
      // OLE DB keys with a driver or a data source named, wherever it stands.
      u"Server=db01;Database=B2b;UID=web;PWD=pw;Driver={SQL Server}",
      u"Data Source=db01;User ID=web;dsn=B2b",
      u"FILEDSN=C:\\b2b.dsn;UID=web;PWD=pw",
      // A key that is no OLE DB key, or a text the OLE DB rules cannot read.
      u"Server=127.0.0.1;Port=5432;Database=b2b;Uid=web;Pwd=pw",
      u"Server=db01;UID=web;PWD={a;b}",
  };
  for (const char16_t* c : cases) EXPECT_EQ(ToOdbcConnectPlan(c).text.Reveal(), c);
}

// The password is stored as the bare value, since that is how a driver's message would repeat it.
// Quotes and braces are undone: {p;w}}x} gives p;w}x. The rank of keys holds here too, so
// Password=prop wins over a PWD before it and one after it. A text without a password gives an
// empty one.
TEST(ConnectionText, PasswordIsKnownInBothFormsSoErrorsCanLeaveItOut) {
  EXPECT_EQ(ToOdbcConnectPlan(u"Provider=SQLOLEDB.1;Data Source=a;Password=\"p;w\"").password.Reveal(), u"p;w");
  EXPECT_EQ(ToOdbcConnectPlan(u"Provider=SQLOLEDB.1;PWD=loose;Password=prop;PWD=later").password.Reveal(), u"prop");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a;PWD={p;w}}x};UID=u").password.Reveal(), u"p;w}x");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a;pwd=plain").password.Reveal(), u"plain");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a").password.Reveal(), u"");
}

// Every value here holds "Hunter" so that a test can tell one repeated.
TEST(ConnectionText, UnusableTextsFailWithoutRepeatingAnyValue) {
  // Some rows put a secret where a value is not expected. A missing semicolon makes the password
  // part of the provider's name, so an unknown provider cannot be quoted back in full. A stray
  // piece has no key, and in Hunter9=4 the word is the key itself, which must stay out although
  // refused keys such as Access Token are named.
  const char16_t* cases[] = {
      u"",
      u" \t\r\n",
      u"garbage without pairs Hunter1",
      u"Provider=MSDASQL;Data Source=Hunter2",
      u"Provider=MSDASQL Password=Secret-99-Hunter;Data Source=srv",
      u"Provider=MSDASQL Password=hunter2;Data Source=x",
      u"Provider = hunter\u00e7",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=\"unterminated Hunter3",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=\"Hunter4\" tail Hunter5",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=Hunter6;stray Hunter7",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=Hunter8;Hunter9=4",
      u"Provider=SQLOLEDB.1;Data Source=x;Integrated Security=maybe Hunter",
      u"Provider=SQLOLEDB.1;Data Source=x;Connect Timeout=soon Hunter",
      u"Provider=SQLOLEDB.1;Data Source=Hunter;Auto Translate=Hunter",
      u"Provider=SQLOLEDB.1;Extended Properties=\"Provider=Hunter\"",
      u"Provider=SQLOLEDB.1;Extended Properties=\"Hunter=1\"",
      u"Provider=SQLOLEDB.1;=Hunter",
      // OLE DB keys without a provider, a value unusable.
      u"Data Source=x;Password=Hunter;Integrated Security=maybe Hunter",
      u"Data Source=x;Password=Hunter;Extended Properties=\"Hunter=1\"",
      // The provider is named only inside a quoted value.
      u"Data Source=\"Hunter;Provider=SQLOLEDB.1;Password=Hunter\"",
  };
  for (const char16_t* c : cases) {
    try {
      ToOdbcConnectPlan(c);
      ADD_FAILURE() << "accepted: " << Utf16ToCp1254(c);
    } catch (const DatabaseError& error) {
      const Text message = error.Message();
      // A failure still has to tell the user something; leaving out the values must not leave an
      // empty message.
      EXPECT_FALSE(message.empty());
      EXPECT_EQ(message.find("Hunter"), Text::npos) << message;
      // Keys appear in small letters in messages, so a word taken from the text could turn up
      // lowered. Both spellings are searched for.
      EXPECT_EQ(message.find("hunter"), Text::npos) << message;
      EXPECT_EQ(message.find("Secret"), Text::npos) << message;
    }
  }
  // A value that happens to be a word of the message is masked too.
  try {
    // The unknown key X makes the text fail, and the message begins with "The connection text
    // cannot be used", which holds three of the given values. All three must be gone from it.
    // Packet Size is dropped from the ODBC text, yet its value is still masked, and Cannot also
    // covers the small-letter cannot.
    ToOdbcConnectPlan(u"Provider=SQLOLEDB.1;Data Source=connection;Packet Size=text;Initial Catalog=Cannot;X=1");
    ADD_FAILURE();
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.Message().find("connection"), Text::npos) << error.Message();
    EXPECT_EQ(error.Message().find("text"), Text::npos) << error.Message();
    EXPECT_EQ(error.Message().find("cannot"), Text::npos) << error.Message();
  }
}

// The driver is given the text whole or not at all: its length travels as
// 16 bits (65,536 + n arrives as the first n characters) and a zero ends it.
TEST(ConnectionText, ATextTheDriverCannotReceiveWholeIsUnusable) {
  const std::u16string odbc = u"Driver={PostgreSQL Unicode};Server=db;Uid=web;Pwd=Hunter-1;";
  const std::u16string oledb = u"Provider=SQLOLEDB.1;Data Source=db;User ID=web;Password=Hunter-1;";
  // Built by count, because a zero written inside a literal would end the text there.
  const std::u16string zero(1, u'\0');
  // Fills a text up to an exact length with one harmless key. "Application Name=" takes 17 units
  // and the semicolon 1, hence the 18. The length asked for must be at least the text's own plus
  // 18, or the unsigned subtraction wraps around. For the ODBC text of 59 units and 32767 asked
  // for, 32690 letters are added.
  auto padded = [](const std::u16string& text, std::size_t units) {
    return text + u"Application Name=" + std::u16string(units - text.size() - 18, u'a') + u";";
  };
  // The limit is 32767, the largest signed 16-bit length, so 65535 is refused too although it
  // would fit 16 bits without a sign. At 65536 + 60 only the first 60 units would arrive, which
  // hold every key up to the password and then one letter of the filler, a text that looks
  // complete. For OLE DB texts the mapped result has to fit: at 40000 the application name alone
  // is longer than the limit.
  const struct {
    const char* name;
    std::u16string text;
    bool usable;
  } cases[] = {
      {"odbc at the largest length", padded(odbc, 32767), true},
      {"odbc one past it", padded(odbc, 32768), false},
      {"odbc at 65535", padded(odbc, 65535), false},
      {"odbc at 65536 + 60, which would arrive as its first 60", padded(odbc, 65536 + 60), false},
      {"odbc with a zero before its last key", odbc + zero + u"Encrypt=Yes;", false},
      {"odbc with a zero in a braced value", u"Driver={PostgreSQL Unicode};Pwd={Hun" + zero + u"ter};", false},
      {"oledb mapped within the length", padded(oledb, 20000), true},
      {"oledb mapped past it", padded(oledb, 40000), false},
      {"oledb at 65536 + 70", padded(oledb, 65536 + 70), false},
      {"oledb with a zero in a value", u"Provider=SQLOLEDB.1;Data Source=d" + zero + u"b;Password=Hunter-1;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.usable) {
      // The plan's length is checked without revealing its text, which holds the password.
      EXPECT_LE(ToOdbcConnectPlan(c.text).text.Size(), kMaxOdbcConnectionUnits);
      continue;
    }
    try {
      ToOdbcConnectPlan(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.Message().find("Hunter"), Text::npos) << error.Message();
      // The fixed opening shows that the text was refused here, before any driver was given it.
      EXPECT_EQ(error.Message().rfind("The connection text cannot be used: ", 0), 0u) << error.Message();
    }
  }
}

// Each value of the connection text found in a driver's message is replaced by three stars,
// whatever its letter case: DB01.example is hidden by db01.example, and both B2b and b2b by the
// catalog. Very short values would match inside ordinary words, so ab stays, but the password is
// hidden at any length, as the two letters pw show. The SQLSTATE in brackets and the rest of the
// wording remain, so the error can still be understood.
TEST(ConnectionText, DriverWordsAreMaskedAgainstEveryValue) {
  const OdbcConnectPlan plan = ToOdbcConnectPlan(u"Provider=SQLOLEDB.1;Data Source=db01.example;User ID=web;"
                                                 u"Password=pw;Initial Catalog=B2b;Application Name=ab");
  const struct {
    Text driver, shown;
  } cases[] = {
      {"[08001] connection to server at \"DB01.example\" failed", "[08001] connection to server at \"***\" failed"},
      {"[28000] login failed for user \"web\" with pw", "[28000] login failed for user \"***\" with ***"},
      {"[3D000] database B2b does not exist; b2b either", "[3D000] database *** does not exist; *** either"},
      // Values under three characters other than the password stay.
      {"[HY000] ab", "[HY000] ab"},
      {"nothing to hide", "nothing to hide"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionValues(c.driver, plan), c.shown);
}

// A value goes into braces when it holds a semicolon, an equals sign or a brace, or starts with a
// blank; otherwise a semicolon would end it early and the blank would be lost. Inside the braces
// only the closing one is doubled: a}b becomes {a}}b}, while {x becomes {{x}. An empty value stays
// bare.
TEST(ConnectionText, QuotingFollowsTheOdbcRules) {
  const struct {
    const char16_t* value;
    const char16_t* quoted;
  } cases[] = {
      {u"plain", u"plain"}, {u"a;b", u"{a;b}"}, {u"a}b", u"{a}}b}"}, {u"{x", u"{{x}"},
      {u" x", u"{ x}"},     {u"", u""},         {u"a=b", u"{a=b}"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteOdbcValue(c.value), c.quoted) << Utf16ToCp1254(c.value);
}

}  // namespace
