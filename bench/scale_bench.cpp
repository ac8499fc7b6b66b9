// Scale benchmarks of every function that reads outside input, from 1 KB to
// 10 MB, with a complexity fit. A family whose last size took longer than
// kGiveUpSeconds skips its larger sizes, so a quadratic parser shows its
// slope without holding the run for hours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

// The texts' helpers moved to base/; an earlier tree (--at) has them in app/.
#if __has_include("base/Texts.h")
#include "base/Texts.h"
#else
#include "app/Texts.h"
#endif
#include "backoffice/SignIn.h"
#include "local/RememberRecord.h"
#include "context/Scrambler.h"
#include "platform/Errors.h"
#include "platform/odbc/ConnectionText.h"

namespace {

constexpr double kGiveUpSeconds = 0.25;

// Repeats `unit` to `size` bytes.
Text Filled(std::string_view unit, std::size_t size) {
  Text out;
  out.reserve(size + unit.size());
  while (out.size() < size) out.append(unit);
  out.resize(size);
  return out;
}

std::u16string Wide(const Text& text) { return Cp1254ToUtf16(text); }

// Runs `body` once per iteration, unless an earlier size of the family ran
// past the limit; counts bytes and sets the complexity's N.
template <class Body>
void Measure(benchmark::State& state, const char* family, Body&& body) {
  static std::map<std::string, double> slowest;
  if (slowest[family] > kGiveUpSeconds) {
    state.SkipWithError("skipped: a smaller size took longer than the limit");
    for (auto _ : state) {
    }
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0) slowest[family] = std::max(slowest[family], seconds / state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void ReplySplit(benchmark::State& state) {
  const Text input = "OK|" + Filled("S-12345|ignored|", state.range(0) - 3);
  Measure(state, "reply", [&] {
    Text reply = input, status, value;
    SplitSignInReply(reply, status, value);
    benchmark::DoNotOptimize(value);
  });
}

void RecordSplit(benchmark::State& state) {
  const Text input = Filled("0123 - ABCD|ali|gizli|", state.range(0));
  Measure(state, "record", [&] { benchmark::DoNotOptimize(SplitRecord(input)); });
}

void OlderFormReader(benchmark::State& state) {
  const Text input = Filled("line one\r\nline two\rthree\n", state.range(0));
  Measure(state, "older", [&] { benchmark::DoNotOptimize(OlderFormRecord(input, 0x03A5)); });
}

void Scrambler(benchmark::State& state) {
  const Text input = Filled("Driver={SQL Server};Server=db;", state.range(0));
  Measure(state, "scramble", [&] { benchmark::DoNotOptimize(ScrambleText(input, 0x03A5)); });
}

const char kAscii[] = "Kullanici Adi Sifre Giris ";
const char8_t kTurkish[] = u8"ĞğİıŞşÇçÖöÜü";

void ToUtf16Ascii(benchmark::State& state) {
  const Text input = Filled(kAscii, state.range(0));
  Measure(state, "to16a", [&] { benchmark::DoNotOptimize(Cp1254ToUtf16(input)); });
}

void ToUtf16Turkish(benchmark::State& state) {
  const Text input = Filled(Cp1254FromUtf8(kTurkish), state.range(0));
  Measure(state, "to16t", [&] { benchmark::DoNotOptimize(Cp1254ToUtf16(input)); });
}

void FromUtf16Ascii(benchmark::State& state) {
  const std::u16string input = Wide(Filled(kAscii, state.range(0)));
  Measure(state, "from16a", [&] { benchmark::DoNotOptimize(Utf16ToCp1254(input)); });
}

void FromUtf16Turkish(benchmark::State& state) {
  const std::u16string input = Wide(Filled(Cp1254FromUtf8(kTurkish), state.range(0)));
  Measure(state, "from16t", [&] { benchmark::DoNotOptimize(Utf16ToCp1254(input)); });
}

void Plan(benchmark::State& state, const char* family, const std::u16string& input) {
  Measure(state, family, [&] {
    try {
      benchmark::DoNotOptimize(ToOdbcConnectPlan(input));
    } catch (const LauncherError&) {
      // A broken text is refused; how fast is what counts.
    }
  });
}

// A distinct key in every segment: what a broken service reply looks like.
Text DistinctKeys(std::size_t size) {
  Text out;
  for (unsigned n = 0; out.size() < size; ++n) out += "Key" + std::to_string(n) + "=value;";
  out.resize(size);
  return out;
}

void OdbcForm(benchmark::State& state) {
  Plan(state, "odbc", Wide("Driver={SQL Server};Server=db;" + DistinctKeys(state.range(0))));
}

void OleDbDistinctKeys(benchmark::State& state) {
  Plan(state, "oledb-keys", Wide("Provider=SQLOLEDB.1;" + DistinctKeys(state.range(0))));
}

void OleDbEmptyParts(benchmark::State& state) {
  Plan(state, "oledb-empty", Wide("Provider=SQLOLEDB.1;" + Filled(";", state.range(0)) + "Data Source=db;"));
}

// Keys the mapping knows, over and over: parsed and mapped to the end.
Text KnownKeys(std::size_t size) {
  const Text part = "Data Source=db01;User ID=web;Password=s3cret;Packet Size=4096;Auto Translate=True;";
  Text out;
  while (out.size() < size) out += part;
  out.resize(size - size % part.size());
  return out;
}

void OleDbKnownKeys(benchmark::State& state) {
  Plan(state, "oledb-known", Wide("Provider=SQLOLEDB.1;" + KnownKeys(state.range(0))));
}

// The same, broken only at its end: every value read is masked out of the error.
void OleDbBrokenAtTheEnd(benchmark::State& state) {
  Plan(state, "oledb-broken-end", Wide("Provider=SQLOLEDB.1;" + KnownKeys(state.range(0)) + "Password=\"open"));
}

}  // namespace

#define SCALE(function) \
  BENCHMARK(function)->RangeMultiplier(8)->Range(1 << 10, 10 << 20)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN)

SCALE(ReplySplit);
SCALE(RecordSplit);
SCALE(OlderFormReader);
SCALE(Scrambler);
SCALE(ToUtf16Ascii);
SCALE(ToUtf16Turkish);
SCALE(FromUtf16Ascii);
SCALE(FromUtf16Turkish);
SCALE(OdbcForm);
SCALE(OleDbDistinctKeys);
SCALE(OleDbEmptyParts);
SCALE(OleDbKnownKeys);
SCALE(OleDbBrokenAtTheEnd);

BENCHMARK_MAIN();
