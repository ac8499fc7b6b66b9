#pragma once
// Failures carry what failed and the platform's own words for it. The text is
// what the general error display shows; it never holds a secret.
#include <exception>
#include <string>
#include <utility>

#include "base/Texts.h"

class LauncherError : public std::exception {
 public:
  explicit LauncherError(Text message) : message_(std::move(message)) {}
  const Text& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Text message_;
};

// A platform call that failed: the API's name, its error code and the
// system's text in the message.
class PlatformError : public LauncherError {
 public:
  PlatformError(Text message, std::string api, unsigned long code)
      : LauncherError(std::move(message)), api_(std::move(api)), code_(code) {}
  const std::string& Api() const { return api_; }
  unsigned long Code() const { return code_; }

 private:
  std::string api_;
  unsigned long code_;
};

// A request that failed: by its transport (the API's name and code kept) or by
// the answer (no code).
class HttpError : public PlatformError {
 public:
  explicit HttpError(Text message, std::string api = {}, unsigned long code = 0)
      : PlatformError(std::move(message), std::move(api), code) {}
};

// ODBC diagnostics: SQLSTATE, native code and the driver's message.
class DatabaseError : public LauncherError {
 public:
  DatabaseError(Text message, std::string sqlState = {}, long nativeCode = 0)
      : LauncherError(std::move(message)), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}
  const std::string& SqlState() const { return sqlState_; }
  long NativeCode() const { return nativeCode_; }

 private:
  std::string sqlState_;
  long nativeCode_;
};
