#include "updater/Report_win.h"

#include "context/Scrambler.h"
#include "context/SettingsRecord.h"
#include "context/UpdaterSettings.h"
#include "platform/CallWorker.h"
#include "platform/win32/WinHttpClient.h"
#include "update/UpdateReport.h"

PendingReport::PendingReport(const UpdateOutcome& outcome, unsigned long seconds) {
  if (UpdaterSettings.UpdateReportUrl.empty()) return;
  UpdateReport report;
  report.firmCode = Degerler.FirmCode;
  report.facts = outcome.facts;
  report.end = outcome.end;
  report.seconds = seconds;
  const Text address =
      UpdateReportAddress(ScrambleText(UpdaterSettings.UpdateReportUrl, Degerler.ScrambleKey), report);
  if (address.empty()) return;
  try {
    // The client is the call's own: a report given up outlives this object.
    auto http = std::make_shared<WinHttpClient>(HttpLimits);
    worker_ = std::make_unique<CallWorker>([http, address] { SendUpdateReport(*http, address); });
  } catch (...) {
    // No thread, no client: the report is dropped.
  }
}

PendingReport::~PendingReport() {
  if (worker_) worker_->Wait(HttpLimits.RequestTimeoutMs + 1000);
}
