#pragma once
// baglanti_data and proc_kontrol over ODBC: the same code builds against
// odbc32 on Windows and unixODBC natively.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "platform/Database.h"
#include "platform/MemoryProtection.h"

class DatabaseError;

class OdbcConnection : public IDatabaseConnection {
 public:
  // The connection text is kept, sealed by `protection`, for Reopen.
  explicit OdbcConnection(IMemoryProtection& protection);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;
  void Open(const std::u16string& connectionText) override;
  bool IsOpen() const override;
  bool IsLost() const override { return lost_; }
  void Reopen() override;

  // Called with every failure of a call on the connection: a failure of the
  // link itself (SQLSTATE class 08, or the driver reporting the connection
  // dead) marks the connection lost.
  void NoteFailure(const DatabaseError& error);

  struct Handles;
  Handles& Native();
  // The handles, shared with each run of a procedure, which frees its
  // statement before it lets go of them.
  std::shared_ptr<Handles> Shared() const { return handles_; }

  // A call on the connection that did not return is given up with it: the
  // call keeps the old handles until it ends (or for ever), the connection
  // is lost and never used again; the next try reopens.
  void Abandon();

 private:
  void Connect(std::u16string_view connectionText);

  std::shared_ptr<Handles> handles_;
  SealedText kept_;
  bool lost_ = false;
};

class OdbcStoredProc : public IStoredProc {
 public:
  // The procedure's inputs by name, in the order of its parameters; `name`
  // leads the texts of its own failures; timeoutSeconds limits one run (0:
  // no limit): the driver is asked to keep it, and the caller waits for the
  // run only that long whatever the driver does, then cancels it and, when
  // it still has not returned a moment later, gives it up with its
  // connection.
  OdbcStoredProc(OdbcConnection& connection, Text procedureName, std::vector<std::string> inputNames,
                 std::string name, long timeoutSeconds);
  ~OdbcStoredProc() override;
  OdbcStoredProc(const OdbcStoredProc&) = delete;
  OdbcStoredProc& operator=(const OdbcStoredProc&) = delete;
  void Close() override;
  void SetParam(const std::string& name, const Text& value) override;
  void Open() override;
  std::optional<Text> Field(const std::string& name) override;

  // Tells a Null field from a run whose result set has no row.
  bool HasRow() const;

  // The call escape for the procedure with that many inputs, the same on
  // every DBMS: on SQL Server a procedure's bare name is its number 1.
  static Text CallText(const Text& procedureName, std::size_t inputs);

 private:
  struct Run;

  [[noreturn]] void Fail(const std::string& message) const;
  void Execute();
  void RunWithinLimit();
  static void Perform(Run& run, const std::string& name, const Text& callText);

  OdbcConnection& connection_;
  Text procedureName_;
  std::vector<std::string> inputNames_;
  std::string name_;
  long timeoutSeconds_;
  std::vector<std::optional<SecretText>> inputs_;  // Null until set
  std::shared_ptr<Run> run_;  // the open data set, if any
};
