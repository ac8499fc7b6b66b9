/*
 * Turns a stored address and a request number into one GET through ctx.wbcek; an exception from it
 * passes to the caller.
 */
#include "backoffice/ServiceRequest.h"

#include "context/Scrambler.h"
#include "platform/Http.h"

Text ServiceAddress(const Text& storedUrl, std::uint32_t requestNumber, std::uint16_t key) {
  return ScrambleText(storedUrl + DecimalText(requestNumber), key);
}

SecretText FetchServiceReply(LauncherContext& ctx, const Text& storedUrl, std::uint32_t requestNumber) {
  const Text address = ServiceAddress(storedUrl, requestNumber, ctx.settings.ScrambleKey);
  return Trim(ctx.wbcek.Get(address));
}
