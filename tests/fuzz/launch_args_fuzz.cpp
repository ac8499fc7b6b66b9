// The browser launch, from any web base and session value: what the shell is
// handed, split by the reference of the Windows command-line rules, gives the
// browser the portal address as exactly one argument equal to it ("--app="
// and the address for Chrome; "-new-window" and the address for Firefox).
// An address that cannot be handed over whole is not launched: one message,
// the program goes on.
#include <cstddef>
#include <cstdint>

#include <fuzzer/FuzzedDataProvider.h>

#include "backoffice/BrowserLaunch.h"
#include "tests/doubles/World.h"
#include "tests/fuzz/Check.h"
#include "tests/fuzz/WindowsArgv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool firefox = in.ConsumeBool();
  const Text session = in.ConsumeRandomLengthString(300);
  const Text webBase = in.ConsumeRemainingBytesAsString();

  fakes::World w;
  w.AfterHandshake();
  w.state.WebBase = ScrambleText(webBase, fakes::kKey);
  w.state.SignInValue = session;
  w.view.chrome = !firefox;
  w.view.mozilla = firefox;
  w.disk.files[firefox ? R"(C:\Program Files\Mozilla Firefox\Firefox.exe)"
                       : R"(C:\Program Files\Google\Chrome\Application\chrome.exe)"] = "";
  w.presenter.LaunchBrowser();

  const Text address = PortalAddress(webBase, w.settings.SessionPage, session);
  const Text input = webBase + "\n" + session;
  if (w.shell.calls.empty()) {
    FUZZ_REQUIRE(address.find('\0') != Text::npos || address.size() > 32000, input);
    FUZZ_REQUIRE(w.messages.boxes.size() == 1 && w.app.terminations == 0, input);
    return 0;
  }
  FUZZ_REQUIRE(w.shell.calls.size() == 1 && w.app.terminations == 1, input);
  const auto& call = w.shell.calls.front();
  const std::vector<std::string> argv = fuzz::WindowsArgv("\"" + call.file + "\"" + call.parameters);
  const std::vector<std::string> expected =
      firefox ? std::vector<std::string>{call.file, "-new-window", address}
              : std::vector<std::string>{call.file, "--app=" + address};
  FUZZ_REQUIRE(argv == expected, input);
  return 0;
}
