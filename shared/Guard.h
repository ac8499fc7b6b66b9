#pragma once
// The event boundary: a failure that no step handles ends the handler and
// reaches the general error display; the message loop goes on.
#include <exception>

#include "base/Texts.h"
#include "platform/Errors.h"
#include "platform/Messages.h"

// What the general error display shows for a failure that carries no text.
inline const Text kFailureWithoutText = "An unexpected failure of an unknown kind";

// Runs the handler; a failure of any kind goes to the general error display
// with the closing full stop. Returns false when the handler failed.
template <class Handler>
bool RunGuarded(IMessages& messages, Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const LauncherError& e) {
    messages.ErrorBox(WithClosingFullStop(e.Message()));
  } catch (const std::exception& e) {
    messages.ErrorBox(WithClosingFullStop(e.what()));
  } catch (...) {
    messages.ErrorBox(WithClosingFullStop(kFailureWithoutText));
  }
  return false;
}
