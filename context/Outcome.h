#pragma once
// What a step hands back when a platform call under it failed: the failure's
// own text, which the presenter puts in the general error display.
#include <exception>
#include <optional>
#include <utility>

#include "base/Texts.h"
#include "platform/Errors.h"

// What the general error display shows for a failure that carries no text.
inline const Text kFailureWithoutText = "An unexpected failure of an unknown kind";

struct StepFailure {
  Text message;  // never a secret: the error types keep none
};

// The text of the failure being handled; call it inside a catch block only.
inline Text CurrentFailureText() {
  try {
    throw;
  } catch (const LauncherError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return kFailureWithoutText;
  }
}

// Runs the work; a failure of any kind becomes its text.
template <class Work>
std::optional<StepFailure> FailureOf(Work&& work) {
  try {
    std::forward<Work>(work)();
    return std::nullopt;
  } catch (...) {
    return StepFailure{CurrentFailureText()};
  }
}
