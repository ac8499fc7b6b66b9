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

// Why a request failed, sorted once where the client meets the failure, so
// that no caller reads the client's own codes.
enum class HttpCause {
  Transport,    // no connection, a reset, an answer that is not HTTP
  TimedOut,     // a time limit ran out
  Certificate,  // the server's certificate was refused
  Status,       // the answer's status is outside 200..299 (Status() holds it)
  Redirected,   // the answer sends elsewhere (Status() holds its status)
  TooLarge,     // the answer is longer than the caller takes
  BrokeOff,     // the body ended before its announced length
  TooSlow,      // moving, but the whole answer did not come within its limit
};

// A request that failed: its cause, and for a transport failure the API's
// name and code.
class HttpError : public PlatformError {
 public:
  explicit HttpError(Text message, HttpCause cause = HttpCause::Transport, std::string api = {}, unsigned long code = 0,
                     unsigned status = 0)
      : PlatformError(std::move(message), std::move(api), code), cause_(cause), status_(status) {}
  HttpCause Cause() const { return cause_; }
  // The answer's status (Status, Redirected); 0 otherwise.
  unsigned Status() const { return status_; }

 private:
  HttpCause cause_;
  unsigned status_;
};

// A write that failed because the disk is full.
class DiskFullError : public PlatformError {
 public:
  using PlatformError::PlatformError;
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
