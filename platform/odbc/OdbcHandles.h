#pragma once
// The ODBC handle owners: environment, connection and statement.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include "platform/Handles.h"

// The connection is disconnected before it is freed.
template <SQLSMALLINT Type>
struct OdbcTraits {
  using Handle = SQLHANDLE;
  static Handle Empty() { return SQL_NULL_HANDLE; }
  static bool Valid(Handle h) { return h != SQL_NULL_HANDLE; }
  static void Close(Handle h) {
    // Disconnecting a connection that never opened only reports 08003.
    if constexpr (Type == SQL_HANDLE_DBC) SQLDisconnect(h);
    SQLFreeHandle(Type, h);
  }
};
using OdbcEnvironment = UniqueHandle<OdbcTraits<SQL_HANDLE_ENV>>;
using OdbcDbc = UniqueHandle<OdbcTraits<SQL_HANDLE_DBC>>;
using OdbcStatement = UniqueHandle<OdbcTraits<SQL_HANDLE_STMT>>;
