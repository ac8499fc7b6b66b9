#pragma once
// The report of how a run ended, sent on a thread of its own once the run is
// over (the new launcher, if any, has started already), so that it holds up
// neither the launcher nor the message. It changes nothing of the run's end.
#include <memory>

#include "update/UpdateRun.h"

class CallWorker;

class PendingReport {
 public:
  // Sends nothing when the build has no UpdateReportUrl.
  PendingReport(const UpdateOutcome& outcome, unsigned long seconds);
  // Waits for the report at most the request limit, then gives it up.
  ~PendingReport();
  PendingReport(const PendingReport&) = delete;
  PendingReport& operator=(const PendingReport&) = delete;

 private:
  std::unique_ptr<CallWorker> worker_;
};
