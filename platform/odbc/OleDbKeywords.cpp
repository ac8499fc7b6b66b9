/*
 * Keeps one constant table that pairs lower-case OLE DB keyword names with a use and a text, and
 * serves it in two forms. In the rows that carry a setting over, the text is the target keyword;
 * in the dropped and refused rows it is wording about the setting or the reason. FindRow answers
 * for a single name through a hash index and gives the whole row, flag included, while
 * OleDbKeywordTable lists the keyword parts in table order. Both build their container from the
 * same array at their first call, so a row added there reaches both without further change.
 */
#include "platform/odbc/ConnectionTextParts.h"

#include <unordered_map>

namespace connection_text {
namespace {

using Use = OleDbKeyUse;

// Every documented connection keyword of the SQL Server OLE DB providers
// (SQLOLEDB, SQL Server Native Client, the OLE DB Driver for SQL Server): the
// property names that ADO's builder and the Data Link dialog write, and the
// provider-string keywords the providers also take. A property name wins
// over a provider-string keyword for the same setting, as with the provider.
const Row kRows[] = {
    {{u"provider", Use::Provider, u""}, true},
    {{u"data source", Use::Renamed, u"Server"}, true},
    {{u"server", Use::Renamed, u"Server"}, false},
    {{u"network address", Use::Renamed, u"Address"}, true},
    {{u"address", Use::Renamed, u"Address"}, false},
    {{u"addr", Use::Renamed, u"Address"}, false},
    {{u"initial catalog", Use::Renamed, u"Database"}, true},
    {{u"database", Use::Renamed, u"Database"}, false},
    {{u"user id", Use::Renamed, u"UID"}, true},
    {{u"uid", Use::Renamed, u"UID"}, false},
    {{u"password", Use::Renamed, u"PWD"}, true},
    {{u"pwd", Use::Renamed, u"PWD"}, false},
    {{u"integrated security", Use::Integrated, u"Trusted_Connection"}, true},
    {{u"trusted_connection", Use::Integrated, u"Trusted_Connection"}, false},
    {{u"authentication", Use::Renamed, u"Authentication"}, true},
    {{u"application name", Use::Renamed, u"APP"}, true},
    {{u"app", Use::Renamed, u"APP"}, false},
    {{u"workstation id", Use::Renamed, u"WSID"}, true},
    {{u"wsid", Use::Renamed, u"WSID"}, false},
    {{u"network library", Use::Renamed, u"Network"}, true},
    {{u"network", Use::Renamed, u"Network"}, false},
    {{u"net", Use::Renamed, u"Network"}, false},
    {{u"current language", Use::Renamed, u"Language"}, true},
    {{u"language", Use::Renamed, u"Language"}, false},
    {{u"initial file name", Use::Renamed, u"AttachDBFileName"}, true},
    {{u"attachdbfilename", Use::Renamed, u"AttachDBFileName"}, false},
    {{u"auto translate", Use::YesNo, u"AutoTranslate"}, true},
    {{u"autotranslate", Use::YesNo, u"AutoTranslate"}, true},
    {{u"use encryption for data", Use::Encryption, u"Encrypt"}, true},
    {{u"encrypt", Use::Encryption, u"Encrypt"}, false},
    {{u"trust server certificate", Use::YesNo, u"TrustServerCertificate"}, true},
    {{u"trustservercertificate", Use::YesNo, u"TrustServerCertificate"}, false},
    {{u"host name in certificate", Use::Renamed, u"HostnameInCertificate"}, true},
    {{u"hostnameincertificate", Use::Renamed, u"HostnameInCertificate"}, false},
    {{u"server certificate", Use::Renamed, u"ServerCertificate"}, true},
    {{u"servercertificate", Use::Renamed, u"ServerCertificate"}, false},
    {{u"server spn", Use::Renamed, u"ServerSPN"}, true},
    {{u"serverspn", Use::Renamed, u"ServerSPN"}, false},
    {{u"failover partner", Use::Renamed, u"Failover_Partner"}, true},
    {{u"failoverpartner", Use::Renamed, u"Failover_Partner"}, false},
    {{u"failover partner spn", Use::Renamed, u"FailoverPartnerSPN"}, true},
    {{u"failoverpartnerspn", Use::Renamed, u"FailoverPartnerSPN"}, false},
    {{u"application intent", Use::Renamed, u"ApplicationIntent"}, true},
    {{u"applicationintent", Use::Renamed, u"ApplicationIntent"}, false},
    {{u"multisubnetfailover", Use::YesNo, u"MultiSubnetFailover"}, true},
    {{u"transparentnetworkipresolution", Use::YesNo, u"TransparentNetworkIPResolution"}, true},
    {{u"mars connection", Use::YesNo, u"MARS_Connection"}, true},
    {{u"marsconn", Use::YesNo, u"MARS_Connection"}, false},
    {{u"connect retry count", Use::Renamed, u"ConnectRetryCount"}, true},
    {{u"connectretrycount", Use::Renamed, u"ConnectRetryCount"}, false},
    {{u"connect retry interval", Use::Renamed, u"ConnectRetryInterval"}, true},
    {{u"connectretryinterval", Use::Renamed, u"ConnectRetryInterval"}, false},
    {{u"connect timeout", Use::LoginTimeout, u""}, true},
    {{u"connection timeout", Use::LoginTimeout, u""}, true},
    {{u"timeout", Use::LoginTimeout, u""}, false},
    {{u"extended properties", Use::ProviderString, u""}, true},
    {{u"persist security info", Use::Dropped, u"whether the provider may hand the password back"}, true},
    {{u"persistsensitive", Use::Dropped, u"whether the provider may hand the password back"}, false},
    {{u"packet size", Use::Dropped, u"the network packet size, left to the server"}, true},
    {{u"packetsize", Use::Dropped, u"the network packet size, left to the server"}, false},
    {{u"use procedure for prepare", Use::Dropped, u"how prepared statements are made; none is prepared"}, true},
    {{u"useprocforprepare", Use::Dropped, u"how prepared statements are made; none is prepared"}, false},
    {{u"tag with column collation when possible", Use::Dropped, u"collation tags on the provider's columns"}, true},
    {{u"datatypecompatibility", Use::Dropped, u"the provider's type mapping; the answer is read as text"}, true},
    {{u"use fmtonly", Use::Dropped, u"how the provider reads metadata"}, true},
    {{u"usefmtonly", Use::Dropped, u"how the provider reads metadata"}, false},
    {{u"locale identifier", Use::Dropped, u"the provider's locale; texts travel as UTF-16"}, true},
    {{u"general timeout", Use::Dropped, u"the provider's limit for calls other than the login and commands"}, true},
    {{u"ole db services", Use::Dropped, u"OLE DB's pooling and cursor services"}, true},
    {{u"prompt", Use::Dropped, u"the login dialog; the launcher never prompts"}, true},
    {{u"window handle", Use::Dropped, u"the login dialog's owner; the launcher never prompts"}, true},
    {{u"mode", Use::Dropped, u"OLE DB's share mode"}, true},
    {{u"access token", Use::Refused, u"an access token is a connection attribute, not a keyword"}, true},
    {{u"old password", Use::Refused, u"a password change is a connection attribute, not a keyword"}, true},
    {{u"file name", Use::Refused, u"a data link file is not read"}, true},
};

}  // namespace

// The match is exact, so the caller has to bring the key into the table's form first: lower case,
// with single spaces inside the name where the row has them. "data source" finds the row that
// leads to Server, and "server" finds another row with the same target but a false flag; "Data
// Source" or "datasource" finds nothing. The pointer leads into the constant array, so it stays
// good for later use and must not be freed.
const Row* FindRow(View key) {
  // Built once, at the first lookup, and only read afterwards. It stores addresses of rows rather
  // than copies, which works because the array has static storage and never moves.
  static const std::unordered_map<View, const Row*> byName = [] {
    std::unordered_map<View, const Row*> map;
    // The loop must bind by reference: with a copy, the stored address would point at a loop
    // variable that is gone after each pass. emplace keeps an entry that is already there, so if a
    // name were listed twice the earlier row would win here, while OleDbKeywordTable would still
    // list both.
    for (const Row& row : kRows) map.emplace(row.keyword.name, &row);
    return map;
  }();
  const auto at = byName.find(key);
  // Null means a keyword the table does not know, which differs from a known one marked Dropped or
  // Refused: those come back as rows with their text.
  return at == byName.end() ? nullptr : at->second;
}

}  // namespace connection_text

// The vector is made at the first call and the same object is returned each time, so a caller can
// hold the reference instead of copying the list.
const std::vector<OleDbKeyword>& OleDbKeywordTable() {
  static const std::vector<OleDbKeyword> table = [] {
    std::vector<OleDbKeyword> rows;
    // Only the keyword part is copied. The flag beside it stays internal, so two spellings of one
    // setting, such as "user id" and "uid", appear here as separate entries with the same target.
    for (const connection_text::Row& row : connection_text::kRows) rows.push_back(row.keyword);
    return rows;
  }();
  return table;
}
