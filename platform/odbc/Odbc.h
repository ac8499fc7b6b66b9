#pragma once
// A database connection and its stored procedures over ODBC: the same code
// builds against odbc32 on Windows and unixODBC natively.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Secret.h"
#include "platform/Database.h"
#include "platform/MemoryProtection.h"
#include "platform/odbc/SealedText.h"

class DatabaseError;

class OdbcConnection : public IDatabaseConnection {
 public:
  // The connection text is kept, sealed by `protection`, for Reopen.
  explicit OdbcConnection(IMemoryProtection& protection);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;
  void Open(std::u16string_view connectionText) override;
  bool IsOpen() const override;
  bool IsLost() const override { return lost_; }
  // Connects again at the next run of a procedure, on that run's worker and
  // within its limit, so that a silent server holds no window past it.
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

  // After Reopen: the text to connect with, for a run that connects new
  // handles first (ConnectHandles) and hands them to Adopt once connected.
  bool MustReconnect() const { return reconnect_; }
  SecretText16 KeptText() const { return kept_.Reveal(); }
  void Adopt(std::shared_ptr<Handles> connected);

 private:
  std::shared_ptr<Handles> handles_;
  SealedText kept_;
  bool lost_ = false;
  bool reconnect_ = false;
};

class OdbcStoredProc : public IStoredProc {
 public:
  // The procedure's inputs by name, in the order of its parameters; `name`
  // leads the texts of its own failures; timeoutSeconds limits one run with
  // its reconnect, if any (0: no limit): the driver is asked to keep it, and
  // the caller waits for the run only that long whatever the driver does,
  // then cancels it from another thread and, when it still has not returned
  // a moment later, gives it up with its connection, whether the cancel
  // returned or not. While kMostGivenUp runs given up still hold their
  // connections, a run fails at once instead of opening another.
  OdbcStoredProc(OdbcConnection& connection, Text procedureName, std::vector<std::string> inputNames,
                 std::string name, long timeoutSeconds);
  ~OdbcStoredProc() override;
  OdbcStoredProc(const OdbcStoredProc&) = delete;
  OdbcStoredProc& operator=(const OdbcStoredProc&) = delete;
  void Close() override;
  void SetParam(const std::string& name, const SecretText& value) override;
  void Open() override;
  std::optional<Text> Field(const std::string& name) override;

  // Tells a Null field from a run whose result set has no row.
  bool HasRow() const;

  static constexpr int kMostGivenUp = 2;
  // Runs given up whose call (or cancel) has not ended yet.
  int GivenUpStillRunning() const { return *live_; }

  // The call escape for the procedure with that many inputs, the same on
  // every DBMS: on SQL Server a procedure's bare name is its number 1.
  static Text CallText(const Text& procedureName, std::size_t inputs);

 private:
  struct Run;

  [[noreturn]] void Fail(const std::string& message) const;
  void Execute();
  void RunWithinLimit();
  static void Perform(Run& run, const std::string& name, const Text& callText, long limitSeconds);

  OdbcConnection& connection_;
  Text procedureName_;
  std::vector<std::string> inputNames_;
  std::string name_;
  long timeoutSeconds_;
  std::vector<std::optional<SecretText>> inputs_;  // Null until set, and again once a run took them
  std::shared_ptr<Run> run_;  // the open data set, if any
  std::shared_ptr<std::atomic<int>> live_;  // runs not yet freed, wherever they are held
};
