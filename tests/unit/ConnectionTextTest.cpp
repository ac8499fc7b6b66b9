// The connection text in its two published forms, made into ODBC strings.
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"

namespace {

struct MappingCase {
  const char16_t* given;
  const char16_t* odbc;
  std::optional<long> timeout;
};

TEST(ConnectionText, OleDbFormIsMappedKeyByKeyOntoTheSqlServerDriver) {
  const MappingCase cases[] = {
      {u"Provider=SQLOLEDB.1;Data Source=db01;Initial Catalog=B2b;User ID=web;Password=s3cret",
       u"Driver={SQL Server};Server=db01;Database=B2b;UID=web;PWD=s3cret;", {}},
      // The form the usual ADO wizard writes, provider-only tuning dropped.
      {u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=B2b;"
       u"Data Source=10.0.0.5,1433;Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
       u"Workstation ID=KASA1;Use Encryption for Data=False;Tag with column collation when possible=False",
       u"Driver={SQL Server};PWD=pw;UID=sa;Database=B2b;Server=10.0.0.5,1433;AutoTranslate=Yes;WSID=KASA1;"
       u"Encrypt=No;", {}},
      {u"Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=B2b;Data Source=.\\SQLEXPRESS",
       u"Driver={SQL Server};Trusted_Connection=Yes;Database=B2b;Server=.\\SQLEXPRESS;", {}},
      {u"provider=sqloledb.1; data source = db01 ; Application Name=Tovira B2b;Network Library=DBMSSOCN;Connect Timeout=7;",
       u"Driver={SQL Server};Server=db01;APP=Tovira B2b;Network=DBMSSOCN;", 7},
      // Values that need braces by the ODBC rules; quotes of the OLE DB form.
      {u"Provider=SQLOLEDB.1;Data Source=db01;User ID=web;Password=\"a;b}c\"",
       u"Driver={SQL Server};Server=db01;UID=web;PWD={a;b}}c};", {}},
      {u"Provider=SQLOLEDB.1;Password='it''s';Data Source=db01",
       u"Driver={SQL Server};PWD=it's;Server=db01;", {}},
      {u"Provider=SQLOLEDB.1;Password=\" padded \";Data Source=db01",
       u"Driver={SQL Server};PWD={ padded };Server=db01;", {}},
      // A later value of a key replaces the earlier one.
      {u"Provider=SQLOLEDB.1;Data Source=old;Data Source=new", u"Driver={SQL Server};Server=new;", {}},
      {u"Provider=SQLOLEDB.1;Integrated Security=False;Data Source=db01", u"Driver={SQL Server};Server=db01;", {}},
      {u"Provider=SQLOLEDB.1;Data Source=şube;User ID=kullanıcı", u"Driver={SQL Server};Server=şube;UID=kullanıcı;", {}},
  };
  for (const auto& c : cases) {
    const OdbcConnectPlan plan = ToOdbcConnectPlan(c.given);
    EXPECT_EQ(plan.text, c.odbc) << Utf16ToCp1254(c.given);
    EXPECT_EQ(plan.loginTimeoutSeconds, c.timeout) << Utf16ToCp1254(c.given);
  }
}

TEST(ConnectionText, OdbcFormGoesAsItStands) {
  const char16_t* cases[] = {
      u"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=b2b;Uid=web;Pwd={x;y}",
      u"DSN=B2b;UID=web;PWD=pw",
      u"Driver={ODBC Driver 18 for SQL Server};Server=tcp:db01,1433;Encrypt=yes;",
      // A provider inside a braced value does not make it the OLE DB form.
      u"Driver={SQL Server};Server=db01;PWD={x;Provider=SQLOLEDB.1}",
  };
  for (const char16_t* c : cases) EXPECT_EQ(ToOdbcConnectPlan(c).text, c);
}

TEST(ConnectionText, PasswordIsKnownInBothFormsSoErrorsCanLeaveItOut) {
  EXPECT_EQ(ToOdbcConnectPlan(u"Provider=SQLOLEDB.1;Data Source=a;Password=\"p;w\"").password, u"p;w");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a;PWD={p;w}}x};UID=u").password, u"p;w}x");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a;pwd=plain").password, u"plain");
  EXPECT_EQ(ToOdbcConnectPlan(u"Driver={X};Server=a").password, u"");
}

TEST(ConnectionText, UnusableTextsFailWithoutRepeatingTheirContent) {
  const char16_t* cases[] = {
      u"",
      u" \t\r\n",
      u"garbage without pairs",
      u"Provider=MSDASQL;Data Source=x",
      u"Provider=MSDASQL Password=hunter2;Data Source=x",
      u"Provider = hunter\u00e7",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=\"unterminated",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=hunter2;stray hunter3",
      u"Provider=SQLOLEDB.1;Data Source=x;Password=hunter2;hunter3=4",
      u"Provider=SQLOLEDB.1;Data Source=x;Integrated Security=maybe",
      u"Provider=SQLOLEDB.1;Data Source=x;Connect Timeout=soon",
  };
  for (const char16_t* c : cases) {
    try {
      ToOdbcConnectPlan(c);
      ADD_FAILURE() << "accepted: " << Utf16ToCp1254(c);
    } catch (const DatabaseError& error) {
      EXPECT_FALSE(error.Message().empty());
      EXPECT_EQ(error.Message().find("hunter"), Text::npos) << error.Message();
    }
  }
}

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
