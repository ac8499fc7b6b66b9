// ODBC's entry points, from the system folder only (see SystemDlls.cpp).
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include "platform/dlls/SystemDlls.h"

namespace {
// Nothing is loaded until a forwarder below is first called, so a run that makes no ODBC call does
// not need the DLL. The handle is not freed here: each forwarder keeps the address it resolved in
// a static of its own, which would dangle if the module were unloaded.
HMODULE Odbc() {
  // A failed load is kept like a good one: the null stays for the life of the process, and no
  // later call tries again.
  static const HMODULE module = LoadSystemLibrary(L"odbc32.dll");
  return module;
}
}  // namespace

// The macro turns the name into the string looked up in the DLL, so it must match the export
// exactly, the W included. The letters in the second list must follow the parameters' order: in
// SQLBindParameter, c, d and e share one type, and the compiler would accept them swapped.
// SQL_ERROR differs from SQL_NO_DATA, so a SQLFetch that found no function is not taken for the
// end of the rows. SQLGetDiagRecW fails the same way then, and gives no record to explain it.
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLAllocHandle, (SQLSMALLINT a, SQLHANDLE b, SQLHANDLE* c), (a, b, c),
               SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLBindParameter,
               (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLSMALLINT e, SQLULEN f, SQLSMALLINT g,
                SQLPOINTER h, SQLLEN i, SQLLEN* j),
               (a, b, c, d, e, f, g, h, i, j), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLCancel, (SQLHSTMT a), (a), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLDescribeColW,
               (SQLHSTMT a, SQLUSMALLINT b, SQLWCHAR* c, SQLSMALLINT d, SQLSMALLINT* e, SQLSMALLINT* f, SQLULEN* g,
                SQLSMALLINT* h, SQLSMALLINT* i),
               (a, b, c, d, e, f, g, h, i), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLDisconnect, (SQLHDBC a), (a), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLDriverConnectW,
               (SQLHDBC a, SQLHWND b, SQLWCHAR* c, SQLSMALLINT d, SQLWCHAR* e, SQLSMALLINT f, SQLSMALLINT* g,
                SQLUSMALLINT h),
               (a, b, c, d, e, f, g, h), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLDriversW,
               (SQLHENV a, SQLUSMALLINT b, SQLWCHAR* c, SQLSMALLINT d, SQLSMALLINT* e, SQLWCHAR* f, SQLSMALLINT g,
                SQLSMALLINT* h),
               (a, b, c, d, e, f, g, h), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLExecDirectW, (SQLHSTMT a, SQLWCHAR* b, SQLINTEGER c), (a, b, c), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLFetch, (SQLHSTMT a), (a), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLFreeHandle, (SQLSMALLINT a, SQLHANDLE b), (a, b), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLFreeStmt, (SQLHSTMT a, SQLUSMALLINT b), (a, b), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLGetConnectAttrW,
               (SQLHDBC a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d, SQLINTEGER* e), (a, b, c, d, e), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLGetData,
               (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLLEN e, SQLLEN* f), (a, b, c, d, e, f),
               SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLGetDiagRecW,
               (SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c, SQLWCHAR* d, SQLINTEGER* e, SQLWCHAR* f, SQLSMALLINT g,
                SQLSMALLINT* h),
               (a, b, c, d, e, f, g, h), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLMoreResults, (SQLHSTMT a), (a), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLNumResultCols, (SQLHSTMT a, SQLSMALLINT* b), (a, b), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLSetConnectAttrW, (SQLHDBC a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d),
               (a, b, c, d), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLSetEnvAttr, (SQLHENV a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d),
               (a, b, c, d), SQL_ERROR)
TOVIRA_FORWARD(Odbc, SQLRETURN, SQLSetStmtAttrW, (SQLHSTMT a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d),
               (a, b, c, d), SQL_ERROR)
