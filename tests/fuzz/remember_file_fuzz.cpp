// Loading the remember-me file, whatever it holds: the launcher's own blob,
// another user's blob, an older-form file or any bytes. The start never fails
// on content (the box is then ticked), writes and deletes nothing, and
// restores only whole fields. The older-form reader, beside it: its record, scrambled back,
// is the content up to a zero byte with every line end made CR LF.
#include <cstddef>
#include <cstdint>

#include "local/DataPaths.h"
#include "local/RememberRecord.h"
#include "local/RememberedSignIn.h"
#include "tests/doubles/World.h"
#include "tests/fuzz/Check.h"

namespace {

bool LineEndsArePairs(const Text& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

Text WithoutLineEnds(std::string_view text) {
  Text out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

void CheckOlderForm(const Text& content) {
  const Text record = OlderFormRecord(content, fakes::kKey);
  const Text lines = ScrambleText(record, fakes::kKey);
  const std::string_view before(content.data(), std::min(content.find('\0'), content.size()));
  FUZZ_REQUIRE(lines.find('\0') == Text::npos, content);
  FUZZ_REQUIRE(LineEndsArePairs(lines), content);
  FUZZ_REQUIRE(before.empty() == lines.empty(), content);
  FUZZ_REQUIRE(lines.empty() || lines.ends_with("\r\n"), content);
  FUZZ_REQUIRE(WithoutLineEnds(lines) == WithoutLineEnds(before), content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text content(reinterpret_cast<const char*>(data), size);
  CheckOlderForm(content);

  fakes::World w;
  w.state.DataDir = "C:\\ToviraB2B\\Brevanis";
  const Text file = RememberMeFile(w.state.DataDir);
  w.disk.files[file] = content;
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);

  FUZZ_REQUIRE(load.kind == RememberedSignInLoad::Kind::Loaded, content);
  FUZZ_REQUIRE(w.disk.writes == 0 && w.disk.deletes == 0 && w.disk.files.at(file) == content, content);
  for (const std::optional<Text>& field : {load.value.UserName, fakes::Plain(load.value.Password)})
    FUZZ_REQUIRE(!field || (field->find('|') == Text::npos && field->size() <= 254), content);
  // Another user's blob restores nothing.
  const Text header(fakes::OwnerProtection::kHeader);
  if (content.starts_with(header) && !content.starts_with(header + w.protection.owner))
    FUZZ_REQUIRE(!load.value.UserName && !load.value.Password, content);
  return 0;
}
