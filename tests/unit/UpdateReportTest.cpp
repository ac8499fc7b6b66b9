#include <gtest/gtest.h>

#include "doubles/Fakes.h"
#include "doubles/UpdateFakes.h"
#include "context/Scrambler.h"
#include "update/UpdateReport.h"
#include "update/UpdateRun.h"

namespace {

UpdateReport Sample() {
  UpdateReport report;
  report.firmCode = "Brevanis";
  report.facts = {"20160331", "20160401", "20160401", UpdateRoad::Exe};
  report.end = UpdateEnd::Done;
  report.seconds = 12;
  return report;
}

const Text kSampleQuery = "firm=Brevanis&from=20160331&to=20160401&published=20160401&road=exe&code=0&seconds=12";

struct AddressCase {
  const char* name;
  Text url;
  Text expected;  // "" for no report
};

class ReportAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ReportAddress, IsTheAddressWithTheValuesAfterIt) {
  EXPECT_EQ(UpdateReportAddress(GetParam().url, Sample()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReportAddress,
    testing::Values(
        AddressCase{"NoQuery", "https://config.firm.example/Rapor", "https://config.firm.example/Rapor?" + kSampleQuery},
        AddressCase{"EndsInQuestionMark", "https://c.example/Rapor.aspx?", "https://c.example/Rapor.aspx?" + kSampleQuery},
        AddressCase{"QueryAlready", "https://c.example/R?k=1", "https://c.example/R?k=1&" + kSampleQuery},
        AddressCase{"QueryEndsInAmpersand", "https://c.example/R?k=1&", "https://c.example/R?k=1&" + kSampleQuery},
        AddressCase{"LoopbackHttp", "http://127.0.0.1:18080/R", "http://127.0.0.1:18080/R?" + kSampleQuery},
        AddressCase{"Off", "", ""},
        AddressCase{"PlainHttpElsewhere", "http://config.firm.example/R", ""},
        AddressCase{"NotHttp", "ftp://config.firm.example/R", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(ReportAddress, EncodesEveryValueAsUtf8AndCutsLongOnes) {
  UpdateReport report = Sample();
  report.firmCode = Cp1254FromUtf8(u8"Çağlar Yapı&Co=1");
  report.facts.published = Text(200, '9');
  report.facts.before = "2016 03\r\n";
  report.facts.road = UpdateRoad::Unknown;
  report.end = UpdateEnd::WrongHash;
  const Text address = UpdateReportAddress("https://c.example/R", report);
  EXPECT_EQ(address, "https://c.example/R?firm=%C3%87a%C4%9Flar%20Yap%C4%B1%26Co%3D1&from=2016%2003%0D%0A"
                     "&to=20160401&published=" + Text(kMaxReportValue, '9') + "&road=&code=22&seconds=12");
}

TEST(SendReport, OneGetAndAFailureIsDropped) {
  fakes::ScriptedService service;
  service.answers["https://c.example/R"] = fakes::Answer::Failure();
  EXPECT_NO_THROW(SendUpdateReport(service, "https://c.example/R?firm=x"));
  EXPECT_EQ(service.calls, std::vector<Text>{"https://c.example/R?firm=x"});
  SendUpdateReport(service, "");
  EXPECT_EQ(service.calls.size(), 1u);
}

// ------------------------------------------- what the run hands the report

const Text kVersionUrl = "http://svc/Surum?No=";
const Text kUpdateUrl = "http://svc/Guncelleme?No=";
const Text kHash(64, 'a');

struct NoProgress : IUpdateProgress {
  void Step(UpdateStep) override {}
  void Progress(std::uint64_t, std::optional<std::uint64_t>) override {}
};

// A copied launcher of 20160331 and the published 20160401, as the run's own
// tests set it up.
struct ReportWorld : testing::Test {
  ReportWorld() {
    settings.ScrambleKey = 0x03A5;
    settings.VersionUrl = ScrambleText(kVersionUrl, settings.ScrambleKey);
    updater.UpdateInfoUrl = ScrambleText(kUpdateUrl, settings.ScrambleKey);
    updater.UpgradeCode = "{UPGRADE}";
    service.answers[kVersionUrl] = fakes::Answer::Body("20160401\r\n");
    service.answers[kUpdateUrl] = fakes::Answer::Body(
        "Version=20160401\nExeUrl=https://paket.example/T.exe\nExeSize=300\nExeSha256=" + kHash +
        "\nMsiUrl=https://paket.example/T.msi\nMsiSize=300\nMsiSha256=" + kHash + "\n");
    downloader.body = "20160401" + Text(292, 'x');
    platform.ownSignature = {SignatureCheck::Kind::Valid, "CERT", "Tovira"};
    platform.packageSignature = {SignatureCheck::Kind::Valid, "CERT", "Tovira"};
    platform.versions[platform.launcher] = "20160331";
  }
  UpdateOutcome Update() { return RunUpdate(ctx, progress, gate); }

  fakes::Journal journal;
  SettingsRecord settings;
  UpdaterSettingsRecord updater;
  fakes::ScriptedService service;
  fakes::ScriptedDownloader downloader;
  fakes::FakeUpdatePlatform platform;
  fakes::MemoryDisk files{journal};
  fakes::ScriptedClock clock;
  RandomGenerator random;
  UpdateContext ctx{settings, updater, service, downloader, platform, files, random, clock, "C:\\Apps\\Launcher"};
  NoProgress progress;
  CancelGate gate;
};

struct FactsCase {
  const char* name;
  std::function<void(ReportWorld&)> arrange;
  UpdateEnd end;
  UpdateFacts facts;
};

class RunFacts : public ReportWorld, public testing::WithParamInterface<FactsCase> {};

TEST_P(RunFacts, NameTheRoadAndTheVersionsAsFarAsTheRunGot) {
  GetParam().arrange(*this);
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, GetParam().end) << OutcomeMessage(outcome);
  const UpdateFacts& expected = GetParam().facts;
  EXPECT_EQ(outcome.facts.before, expected.before);
  EXPECT_EQ(outcome.facts.after, expected.after);
  EXPECT_EQ(outcome.facts.published, expected.published);
  EXPECT_EQ(outcome.facts.road, expected.road);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunFacts,
    testing::Values(
        FactsCase{"CopiedExeUpdated", [](ReportWorld&) {}, UpdateEnd::Done,
                  {"20160331", "20160401", "20160401", UpdateRoad::Exe}},
        FactsCase{"PackageInstalled", [](ReportWorld& w) { w.platform.msiFolder = "C:\\Apps\\Launcher"; },
                  UpdateEnd::Done, {"20160331", "20160401", "20160401", UpdateRoad::Msi}},
        FactsCase{"WrongHashLeavesTheLauncher",
                  [](ReportWorld& w) { w.platform.hashOf = [](const Text&) { return Text(64, 'b'); }; },
                  UpdateEnd::WrongHash, {"20160331", "20160331", "20160401", UpdateRoad::Exe}},
        FactsCase{"NoServiceBeforeTheRoad",
                  [](ReportWorld& w) { w.service.answers.clear(); },
                  UpdateEnd::ServiceUnreachable, {"20160331", "20160331", "", UpdateRoad::Unknown}},
        FactsCase{"PackageThatIsNotThePublishedVersion",
                  [](ReportWorld& w) { w.downloader.body = "20160402" + Text(292, 'x'); },
                  UpdateEnd::VersionNotInstalled, {"20160331", "20160402", "20160401", UpdateRoad::Exe}}),
    [](const testing::TestParamInfo<FactsCase>& info) { return info.param.name; });

}  // namespace
