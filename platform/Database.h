#pragma once
// A database connection and a stored procedure run on it. Failures throw
// DatabaseError.
#include <optional>
#include <string>
#include <string_view>

#include "base/Secret.h"
#include "base/Texts.h"

class IDatabaseConnection {
 public:
  virtual ~IDatabaseConnection() = default;
  // Opens without any prompt; the connection stays open until destruction.
  virtual void Open(std::u16string_view connectionText) = 0;
  virtual bool IsOpen() const = 0;
  // True once a call found the connection gone (the server restarted, the
  // network dropped it); a successful Reopen clears it.
  virtual bool IsLost() const = 0;
  // Connects again with the text of the last successful Open, before the
  // next call on the connection and within that call's limit.
  virtual void Reopen() = 0;
};

class IStoredProc {
 public:
  virtual ~IStoredProc() = default;
  virtual void Close() = 0;
  // Sets a named input parameter ("@Name") from an 8-bit text, held as a
  // secret: the inputs are a user name and a password.
  virtual void SetParam(const std::string& name, const SecretText& value) = 0;
  // Runs the procedure; its first result set is open at its first row.
  virtual void Open() = 0;
  // The field's value in the current row; nullopt for Null or no row.
  virtual std::optional<Text> Field(const std::string& name) = 0;
};
