#pragma once
// What a step hands back, in one shape for every step: how it ended (a kind
// of the step's own), what it found for the presenter to act on, and, when
// a platform call under it failed, the failure's own text, which the
// presenter puts in the general error display.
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

// Where a step finds nothing for the presenter beyond how it ended.
struct NoValue {};

// `Kind` is the step's enum of its ends; a step that can fail with a text
// has the end `Failed`, and then `failure` holds the text (and `value`
// nothing).
template <class KindOfEnd, class ValueFound = NoValue>
struct StepOutcome {
  using Kind = KindOfEnd;
  using Value = ValueFound;
  StepOutcome() = default;
  StepOutcome(Kind end, Value found = {}, StepFailure why = {})
      : kind(end), value(std::move(found)), failure(std::move(why)) {}

  Kind kind{};
  Value value{};
  StepFailure failure;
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

// Runs the work: the end `done` when it returns, Failed with the failure's
// text when anything under it throws.
template <class Outcome, class Work>
Outcome OutcomeOf(typename Outcome::Kind done, Work&& work) {
  Outcome outcome;
  if (std::optional<StepFailure> failure = FailureOf(std::forward<Work>(work))) {
    outcome.kind = Outcome::Kind::Failed;
    outcome.failure = std::move(*failure);
  } else {
    outcome.kind = done;
  }
  return outcome;
}
