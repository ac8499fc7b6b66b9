/*
 * Stops a second start: when the lock reports another copy, it shows one warning and returns true.
 */
#include "app/Entry.h"

#include "platform/Messages.h"
#include "platform/SingleInstance.h"

bool RefuseSecondCopy(ISingleInstance& lock, IMessages& messages) {
  if (!lock.AnotherCopyRuns()) return false;
  messages.CaptionedBox(Cp1254FromUtf8(u8"Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor."),
                        "Dikkat..!!");
  return true;
}
