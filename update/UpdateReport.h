#pragma once
// How an update run ended, told to the firm: one GET to UpdateReportUrl with
// the values as query parameters, so that the firm sees its roll-out.
// Nothing of the user or the PC goes in beyond what any request carries.
#include "base/Texts.h"
#include "update/UpdateTexts.h"

class IHttpClient;

enum class UpdateRoad { Unknown, Exe, Msi };

// What a run found out on its way; empty where it did not get so far.
struct UpdateFacts {
  Text before;     // the installed launcher's version before the run
  Text after;      // the launcher's version when the run ended
  Text published;  // the version text the run went for
  UpdateRoad road = UpdateRoad::Unknown;
};

struct UpdateReport {
  Text firmCode;
  UpdateFacts facts;
  UpdateEnd end = UpdateEnd::Done;
  unsigned long seconds = 0;
};

// A value longer than this is cut: the version text is whatever the service
// sent, and the address must stay short.
inline constexpr std::size_t kMaxReportValue = 64;

// The report's address: the plain `reportUrl` followed by
//   firm=..&from=..&to=..&published=..&road=exe|msi|&code=..&seconds=..
// (after "?", or after "&" when the address has a query already), each value
// UTF-8 and percent-encoded. Empty when `reportUrl` is empty or not an
// https:// address (plain http:// on the loopback only).
Text UpdateReportAddress(const Text& reportUrl, const UpdateReport& report);

// One GET of the address; every failure is dropped, it changes nothing of the run.
void SendUpdateReport(IHttpClient& http, const Text& address) noexcept;
