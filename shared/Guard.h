#pragma once
// The event boundary: a failure that no step handles ends the handler and
// reaches the general error display; the message loop goes on.
#include <exception>

#include "platform/Errors.h"
#include "platform/Messages.h"

template <class Handler>
void RunGuarded(IMessages& messages, Handler&& handler) {
  try {
    handler();
  } catch (const LauncherError& e) {
    messages.ErrorBox(WithClosingFullStop(e.Message()));
  } catch (const std::exception& e) {
    messages.ErrorBox(WithClosingFullStop(e.what()));
  }
}
