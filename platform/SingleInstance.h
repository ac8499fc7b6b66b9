#pragma once

// The named lock that keeps one copy running. Taken once, never released:
// it goes away with the process.
class ISingleInstance {
 public:
  virtual ~ISingleInstance() = default;
  // True when another copy already holds the lock.
  virtual bool AnotherCopyRuns() = 0;
};
