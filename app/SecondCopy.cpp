/*
 * Asks the lock first, so the warning box appears only when another copy already runs.
 */
#include "app/SecondCopy.h"

#include "login/UserTexts.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"

bool RefuseSecondCopy(ISingleInstance& lock, IMessages& messages) {
  if (!lock.AnotherCopyRuns()) return false;
  messages.CaptionedBox(user_texts::kAlreadyRunning, user_texts::kSecondCopyCaption);
  return true;
}
