#include "backoffice/ServiceRequest.h"

#include "context/ServiceAddress.h"
#include "platform/Http.h"

SecretText FetchServiceReply(LauncherContext& ctx, const Text& storedUrl, std::uint32_t requestNumber) {
  const Text address = ServiceAddress(storedUrl, requestNumber, ctx.settings.ScrambleKey);
  return Trim(ctx.wbcek.Get(address));
}
