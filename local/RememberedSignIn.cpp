#include "local/RememberedSignIn.h"

#include <utility>

#include "base/Texts.h"
#include "base/Wipe.h"
#include "local/DataPaths.h"
#include "platform/DataProtection.h"
#include "platform/Files.h"

namespace {

bool BeginsWith(const Text& content, const Text& head) {
  return !head.empty() && content.size() >= head.size() && content.compare(0, head.size(), head) == 0;
}

RememberedFields FieldsOf(LauncherContext& ctx, const Text& content) {
  if (std::optional<Text> record = ctx.protection.Unprotect(content)) {
    TextWiper wipeRecord(*record);
    return SplitRecord(*record);
  }
  // Protected for another Windows user (or before a password reset): nothing
  // of it can be read, so nothing is restored.
  if (BeginsWith(content, ProtectedBlobHeader(ctx.protection))) return {};
  Text record = OlderFormRecord(content, ctx.settings.ScrambleKey);
  TextWiper wipeRecord(record);
  return SplitRecord(record);
}

}  // namespace

RememberedSignInLoad LoadRememberedSignIn(LauncherContext& ctx) {
  const Text file = RememberMeFile(ctx.state.DataDir);
  if (!ctx.files.FileExists(file)) return {RememberedLoadEnd::NoFile};
  RememberedFields fields;
  RememberedSignInLoad load = OutcomeOf<RememberedSignInLoad>(RememberedLoadEnd::Loaded, [&] {
    Text content = ctx.files.ReadFile(file);
    TextWiper wipeContent(content);  // the older form is as good as plain
    fields = FieldsOf(ctx, content);
  });
  load.value = std::move(fields);
  return load;
}

RememberOutcome RememberSignIn(LauncherContext& ctx, const Text& userName, const SecretText& password) {
  return OutcomeOf<RememberOutcome>(RememberEnd::Stored, [&] {
    Text plain = password.Reveal();
    TextWiper wipePlain(plain);
    Text record = FormRecord(BuildFiller(ctx.random, ctx.clock), userName, plain);
    TextWiper wipeRecord(record);
    // A refusal to protect throws before anything is written: the record
    // never reaches the disk in the clear.
    const Text content = ctx.protection.Protect(record);
    ctx.files.WriteFile(RememberMeFile(ctx.state.DataDir), content);
  });
}

// The staging file of a save cut short may hold the record whole: it goes
// too. A folder of its name holds none and is not ours to remove.
ForgetOutcome ForgetSignIn(LauncherContext& ctx) {
  const Text file = RememberMeFile(ctx.state.DataDir);
  std::optional<StepFailure> failure = FailureOf([&] { ctx.files.RemoveFileOrThrow(file); });
  const Text staging = StagingFileOf(file);
  if (ctx.files.FileExists(staging)) {
    std::optional<StepFailure> stagingFailure = FailureOf([&] { ctx.files.RemoveFileOrThrow(staging); });
    if (!failure) failure = std::move(stagingFailure);
  }
  if (failure) return {ForgetEnd::Failed, {}, std::move(*failure)};
  return {ForgetEnd::Forgotten};
}
