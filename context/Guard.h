#pragma once
// The event boundary: a failure that no step handles ends the handler and
// reaches the general error display; the message loop goes on.
#include "base/Texts.h"
#include "platform/Messages.h"
#include "context/Outcome.h"

// The general error display of a failure: its text with the closing full
// stop, added here only.
inline void ShowFailure(IMessages& messages, const StepFailure& failure) {
  messages.ErrorBox(WithClosingFullStop(failure.message));
}

// Runs the handler; a failure of any kind goes to the general error display
// with the closing full stop. Returns false when the handler failed.
template <class Handler>
bool RunGuarded(IMessages& messages, Handler&& handler) {
  if (const std::optional<StepFailure> failure = FailureOf(handler)) {
    ShowFailure(messages, *failure);
    return false;
  }
  return true;
}
