#pragma once
// baglanti_data and proc_kontrol over ODBC: the same code builds against
// odbc32 on Windows and unixODBC natively.
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"

class OdbcConnection : public IDatabaseConnection {
 public:
  OdbcConnection();
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;
  void Open(const std::u16string& connectionText) override;
  bool IsOpen() const override;

  struct Handles;
  Handles& Native();

 private:
  std::unique_ptr<Handles> handles_;
};

class OdbcStoredProc : public IStoredProc {
 public:
  // The procedure's inputs by name, in the order of its parameters; `name`
  // leads the texts of its own failures.
  OdbcStoredProc(OdbcConnection& connection, Text procedureName, std::vector<std::string> inputNames,
                 std::string name);
  ~OdbcStoredProc() override;
  OdbcStoredProc(const OdbcStoredProc&) = delete;
  OdbcStoredProc& operator=(const OdbcStoredProc&) = delete;
  void Close() override;
  void SetParam(const std::string& name, const Text& value) override;
  void Open() override;
  std::optional<Text> Field(const std::string& name) override;

  // Tells a Null field from a run whose result set has no row.
  bool HasRow() const;

  // The call escape for the procedure with that many inputs, from the DBMS
  // name the driver reports: SQL Server numbers procedures of one name, the
  // launcher's is number 1.
  static Text CallText(const Text& dbmsName, const Text& procedureName, std::size_t inputs);

 private:
  struct Run;

  [[noreturn]] void Fail(const std::string& message) const;

  OdbcConnection& connection_;
  Text procedureName_;
  std::vector<std::string> inputNames_;
  std::string name_;
  std::vector<std::optional<Text>> inputs_;  // Null until set
  std::unique_ptr<Run> run_;  // the open data set, if any
};
