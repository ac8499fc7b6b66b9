#pragma once
#include <optional>

#include "base/Secret.h"
#include "context/Context.h"
#include "context/Outcome.h"

// The sign-in procedure's inputs, in the order of its parameters.
inline constexpr char kUserNameInput[] = "@KulAdi";
inline constexpr char kPasswordInput[] = "@Sifre";

// Runs the sign-in procedure with the user name and the password, both
// trimmed here, and leaves its answer in SignInReply. A failure of the
// database (the connection lost and not regained, the procedure missing or
// failing, no field "Sonuc") is handed back with its own text.
enum class SignInAskEnd { Answered, Failed };
using SignInAskOutcome = StepOutcome<SignInAskEnd>;
SignInAskOutcome AskSignIn(LauncherContext& ctx, const Text& userName, const SecretText& password);

// What the split reply says; the value: Accepted, the session id; Refused,
// the back office's reason.
enum class SignInEnd { Accepted, Refused, Other };
using SignInOutcome = StepOutcome<SignInEnd, Text>;

// Splits SignInReply into SignInStatus and SignInValue and reads the status:
// "OK" accepted, "ERROR" refused, anything else neither.
SignInOutcome ReadSignInReply(TLauncherState& state);

// Splits the sign-in reply at its "|"s: the first field is the status, the
// second the value, later fields are dropped. After each "|" only the next 255
// characters are kept. A field the reply lacks leaves its target as it was;
// the reply keeps what followed the last "|".
void SplitSignInReply(Text& reply, Text& status, Text& value);
