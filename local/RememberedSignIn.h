#pragma once
// The remembered sign-in: the remember-me file loaded, written and deleted.
// The steps take the texts they store and hand back what happened; what the
// window shows of it is the presenter's (login/).
#include <optional>

#include "base/Secret.h"
#include "local/RememberRecord.h"
#include "context/Context.h"
#include "context/Outcome.h"

struct RememberedSignInLoad {
  enum class Kind { NoFile, Loaded, Failed };
  Kind kind = Kind::NoFile;
  // Loaded: the fields the record holds (either may be missing); the
  // presenter wipes them once they are in the boxes.
  RememberedFields fields;
  StepFailure failure;  // Failed: the file exists but cannot be read
};

// Reads the remember-me file of DataDir. A file whose content cannot be read
// as a record of this user still counts as loaded, with no fields.
RememberedSignInLoad LoadRememberedSignIn(LauncherContext& ctx);

// Writes the record of these texts, protected, with a new filler: the file is
// created or replaced. A refusal to protect writes nothing.
std::optional<StepFailure> RememberSignIn(LauncherContext& ctx, const Text& userName, const SecretText& password);

// Deletes the remember-me file and a staging file left beside it; a file that
// is not there counts as deleted. A file that stays (read-only, locked, a
// read-only folder) is a failure, the first one named: the user asked to be
// forgotten and must learn that the password is still kept.
std::optional<StepFailure> ForgetSignIn(LauncherContext& ctx);
