#pragma once
// The remembered sign-in: the remember-me file loaded, written and deleted.
// The steps take the texts they store and hand back what happened; what the
// window shows of it is the presenter's (login/).
#include <optional>

#include "base/Secret.h"
#include "local/RememberRecord.h"
#include "context/Context.h"
#include "context/Outcome.h"

// Reads the remember-me file of DataDir. Loaded: the fields the record holds
// (either may be missing; the presenter wipes the user name once it is in
// its box); Failed: the file exists but cannot be read. A file whose content
// cannot be read as a record of this user still counts as loaded, with no
// fields.
enum class RememberedLoadEnd { NoFile, Loaded, Failed };
using RememberedSignInLoad = StepOutcome<RememberedLoadEnd, RememberedFields>;
RememberedSignInLoad LoadRememberedSignIn(LauncherContext& ctx);

// Writes the record of these texts, protected, with a new filler: the file is
// created or replaced. A refusal to protect writes nothing.
enum class RememberEnd { Stored, Failed };
using RememberOutcome = StepOutcome<RememberEnd>;
RememberOutcome RememberSignIn(LauncherContext& ctx, const Text& userName, const SecretText& password);

// Deletes the remember-me file and a staging file left beside it; a file that
// is not there counts as deleted. A file that stays (read-only, locked, a
// read-only folder) is a failure, the first one named: the user asked to be
// forgotten and must learn that the password is still kept.
enum class ForgetEnd { Forgotten, Failed };
using ForgetOutcome = StepOutcome<ForgetEnd>;
ForgetOutcome ForgetSignIn(LauncherContext& ctx);
