#include <gtest/gtest.h>

#include <stdexcept>

#include "doubles/Fakes.h"
#include "doubles/UpdateFakes.h"
#include "context/Scrambler.h"
#include "update/Arguments.h"
#include "update/Description.h"
#include "update/Stamps.h"
#include "update/UpdateRun.h"

namespace {

Text Turkish(const char8_t* s) { return Cp1254FromUtf8(s); }

// ------------------------------------------------------------- arguments

struct ArgumentsCase {
  const char* name;
  Text line;
  std::optional<UpdaterArguments> expected;
};

class ReadArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ReadArguments, TakesTheLastWordAsTheAccessWordAndTheRestAsTheFirmCode) {
  const auto got = ReadUpdaterArguments(GetParam().line);
  ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
  if (!got) return;
  EXPECT_EQ(got->firmCode, GetParam().expected->firmCode);
  EXPECT_EQ(got->accessWord, GetParam().expected->accessWord);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadArguments,
    testing::Values(
        ArgumentsCase{"quoted_path_and_shell_space", "\"C:\\Apps\\Launcher\\ToviraB2bTm.exe\"  Brevanis Tv7Kq2",
                      UpdaterArguments{"Brevanis", "Tv7Kq2"}},
        ArgumentsCase{"plain_path", "C:\\Apps\\ToviraB2bTm.exe Brevanis Tv7Kq2", UpdaterArguments{"Brevanis", "Tv7Kq2"}},
        ArgumentsCase{"firm_code_with_spaces", "\"C:\\T m\\ToviraB2bTm.exe\" " + Turkish(u8"Çağlar Yapı") + " W0rd",
                      UpdaterArguments{Turkish(u8"Çağlar Yapı"), "W0rd"}},
        ArgumentsCase{"trailing_line_end", "\"x.exe\" Brevanis W0rd\r\n", UpdaterArguments{"Brevanis", "W0rd"}},
        ArgumentsCase{"word_only", "\"x.exe\" W0rd", UpdaterArguments{"", "W0rd"}},
        ArgumentsCase{"nothing_after_the_program", "\"C:\\Apps\\ToviraB2bTm.exe\"", std::nullopt},
        ArgumentsCase{"blanks_after_the_program", "\"C:\\Apps\\ToviraB2bTm.exe\"   ", std::nullopt},
        ArgumentsCase{"double_click_unquoted", "C:\\Apps\\ToviraB2bTm.exe", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnArguments, OnlyTheBuildsFirmCodeAndAccessWord) {
  const auto own = UpdaterArguments{"Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb3"};
  EXPECT_TRUE(AreOwnArguments(own, "Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb3"));
  EXPECT_FALSE(AreOwnArguments(own, "Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb4"));
  EXPECT_FALSE(AreOwnArguments(own, "brevanis", "Tv7Kq2Xw9Lm4Pz8Rb3"));
  EXPECT_FALSE(AreOwnArguments(std::nullopt, "Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb3"));
  EXPECT_FALSE(AreOwnArguments(UpdaterArguments{"", ""}, "", ""));
}

// ----------------------------------------------------------- description

const Text kHash(64, 'a');

Text Described(const Text& extra = {}) {
  return "# yorum\r\nVersion=20160401\r\nExeUrl=https://paket.example/T.exe\r\nExeSize=300\r\nExeSha256=" +
         Text(64, 'A') + "\r\n" + extra;
}

TEST(Description, ReadsTheVersionAndEachPackage) {
  Text reason;
  const auto d = ReadDescription(Described("MsiUrl=http://127.0.0.1:8080/T.msi\nMsiSize=5\nMsiSha256=" + kHash), reason);
  ASSERT_TRUE(d) << reason;
  EXPECT_EQ(d->version, "20160401");
  ASSERT_TRUE(d->exe && d->msi);
  EXPECT_EQ(d->exe->url, "https://paket.example/T.exe");
  EXPECT_EQ(d->exe->size, 300u);
  EXPECT_EQ(d->exe->sha256, kHash) << "compared in lower case";
  EXPECT_EQ(d->msi->url, "http://127.0.0.1:8080/T.msi");
}

struct BadDescription {
  const char* name;
  Text text;
  const char* reason;
};

class UnusableDescription : public testing::TestWithParam<BadDescription> {};

TEST_P(UnusableDescription, IsRefusedNamingWhy) {
  Text reason;
  EXPECT_FALSE(ReadDescription(GetParam().text, reason));
  EXPECT_NE(reason.find(GetParam().reason), Text::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnusableDescription,
    testing::Values(
        BadDescription{"empty", "", "Version"},
        BadDescription{"html_page", "<html><body>404</body></html>", "anahtar"},
        BadDescription{"no_package", "Version=20160401\n", "paket"},
        BadDescription{"plain_http_elsewhere",
                       "Version=1\nExeUrl=http://paket.example/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'), "ExeUrl"},
        BadDescription{"ftp", "Version=1\nExeUrl=ftp://paket.example/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'), "ExeUrl"},
        BadDescription{"size_zero", "Version=1\nExeUrl=https://p/T.exe\nExeSize=0\nExeSha256=" + Text(64, 'a'), "ExeSize"},
        BadDescription{"size_huge", "Version=1\nExeUrl=https://p/T.exe\nExeSize=999999999999\nExeSha256=" + Text(64, 'a'),
                       "ExeSize"},
        BadDescription{"short_hash", "Version=1\nExeUrl=https://p/T.exe\nExeSize=3\nExeSha256=abc", "ExeSha256"},
        BadDescription{"twice", "Version=1\nVersion=2\n", "Version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackageAddress, HttpsOrTheLoopback) {
  EXPECT_TRUE(IsAcceptedPackageAddress("https://paket.example/x"));
  EXPECT_TRUE(IsAcceptedPackageAddress("HTTP://127.0.0.1:80/x"));
  EXPECT_TRUE(IsAcceptedPackageAddress("http://localhost/x"));
  EXPECT_TRUE(IsAcceptedPackageAddress("http://[::1]:8/x"));
  EXPECT_FALSE(IsAcceptedPackageAddress("http://127.0.0.1.evil.example/x"));
  EXPECT_FALSE(IsAcceptedPackageAddress("http://user@paket.example/x"));
  EXPECT_FALSE(IsAcceptedPackageAddress("https:///x"));
  EXPECT_FALSE(IsAcceptedPackageAddress("https://p/a b"));
}

// ------------------------------------------------------------------ run

const Text kVersionUrl = "http://svc/Surum?No=";
const Text kUpdateUrl = "http://svc/Guncelleme?No=";
const Text kBody = "20160401" + Text(292, 'x');  // the fakes read the version from the first 8 bytes

struct RecordedProgress : IUpdateProgress {
  void Step(UpdateStep step) override { steps.push_back(step); }
  void Progress(std::uint64_t done, std::optional<std::uint64_t> total) override {
    last = done;
    lastTotal = total;
  }
  std::vector<UpdateStep> steps;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> lastTotal;
};

// The updater's world over the doubles: a copied launcher of 20160331, the
// published version 20160401 with its description, a signed updater and a
// package signed by the same certificate.
struct UpdateWorld {
  UpdateWorld() {
    settings.ScrambleKey = 0x03A5;
    settings.FirmCode = "Brevanis";
    settings.VersionUrl = ScrambleText(kVersionUrl, settings.ScrambleKey);
    updater.UpdateInfoUrl = ScrambleText(kUpdateUrl, settings.ScrambleKey);
    updater.UpgradeCode = "{UPGRADE}";
    service.answers[kVersionUrl] = fakes::Answer::Body("20160401\r\n");
    service.answers[kUpdateUrl] = fakes::Answer::Body(Described());
    downloader.body = kBody;
    platform.ownSignature = {SignatureCheck::Kind::Valid, "CERT", "Tovira"};
    platform.packageSignature = {SignatureCheck::Kind::Valid, "CERT", "Tovira"};
    platform.versions[platform.launcher] = "20160331";
  }

  UpdateOutcome Update() { return RunUpdate(ctx, progress, gate); }
  bool Installed() const {
    for (const auto& line : platform.journal)
      if (line.rfind("put in place", 0) == 0 || line.rfind("msiexec", 0) == 0) return true;
    return false;
  }
  bool Started() const {
    for (const auto& line : platform.journal)
      if (line.rfind("start ", 0) == 0) return true;
    return false;
  }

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
  RecordedProgress progress;
  CancelGate gate;
};

class UpdateRunTest : public testing::Test, public UpdateWorld {};

TEST_F(UpdateRunTest, ACopiedLauncherIsReplacedAndTheNewOneStarted) {
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::Done) << OutcomeMessage(outcome);
  EXPECT_EQ(platform.journal,
            (std::vector<std::string>{"wait for Olvandir", "stage", "read identity",
                                      "put in place C:\\Apps\\Launcher\\ToviraB2b.exe", "staged file deleted",
                                      "start C:\\Apps\\Launcher\\ToviraB2b.exe"}));
  EXPECT_EQ(downloader.urls, std::vector<Text>{"https://paket.example/T.exe"});
  EXPECT_EQ(downloader.limits, std::vector<int>{static_cast<int>(DownloadLimitMs(300, ctx.requestLimitMs))});
  EXPECT_EQ(progress.steps, (std::vector<UpdateStep>{UpdateStep::Preparing, UpdateStep::Downloading,
                                                     UpdateStep::Verifying, UpdateStep::Installing}));
  // The version text first, then the description, each as a service request.
  ASSERT_EQ(service.calls.size(), 2u);
  EXPECT_EQ(service.calls[0].compare(0, kVersionUrl.size(), kVersionUrl), 0);
  EXPECT_EQ(service.calls[1].compare(0, kUpdateUrl.size(), kUpdateUrl), 0);
}

TEST_F(UpdateRunTest, ALauncherInstalledByItsPackageGetsThePackageThroughMsiexec) {
  service.answers[kUpdateUrl] = fakes::Answer::Body(
      Described("MsiUrl=https://paket.example/T.msi\nMsiSize=300\nMsiSha256=" + kHash));
  platform.msiFolder = "c:\\apps\\launcher\\";
  EXPECT_EQ(Update().end, UpdateEnd::Done);
  EXPECT_EQ(downloader.urls, std::vector<Text>{"https://paket.example/T.msi"});
  EXPECT_EQ(platform.journal[2], "msiexec C:\\State\\msiexec-20160401.log");
}

struct MsiCase {
  const char* name;
  InstallResult::Kind kind;
  UpdateEnd end;
};

class MsiexecEnds : public UpdateRunTest, public testing::WithParamInterface<MsiCase> {};

TEST_P(MsiexecEnds, EachWithItsOwnMessageAndNoStart) {
  service.answers[kUpdateUrl] = fakes::Answer::Body("Version=20160401\nMsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash);
  platform.msiFolder = "C:\\Apps\\Launcher";
  platform.msiResult = {GetParam().kind, 1603};
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, GetParam().end);
  EXPECT_FALSE(OutcomeMessage(outcome).empty());
  EXPECT_FALSE(Started());
  EXPECT_EQ(platform.journal.back(), "staged file deleted");
}

INSTANTIATE_TEST_SUITE_P(
    Results, MsiexecEnds,
    testing::Values(MsiCase{"restart", InstallResult::Kind::RestartWanted, UpdateEnd::RestartWanted},
                    MsiCase{"cancelled", InstallResult::Kind::Cancelled, UpdateEnd::InstallCancelled},
                    MsiCase{"busy", InstallResult::Kind::AnotherInstallRuns, UpdateEnd::InstallerBusy},
                    MsiCase{"admin", InstallResult::Kind::NeedsAdministrator, UpdateEnd::NeedsAdministrator},
                    MsiCase{"failed", InstallResult::Kind::Failed, UpdateEnd::InstallFailed},
                    MsiCase{"timed_out", InstallResult::Kind::TimedOut, UpdateEnd::InstallTimedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRunTest, TheFailedInstallNamesItsCodeAndLog) {
  service.answers[kUpdateUrl] = fakes::Answer::Body("Version=20160401\nMsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash);
  platform.msiFolder = "C:\\Apps\\Launcher";
  platform.msiResult = {InstallResult::Kind::Failed, 1603};
  const Text message = OutcomeMessage(Update());
  EXPECT_NE(message.find("1603"), Text::npos) << message;
  EXPECT_NE(message.find("C:\\State\\msiexec-20160401.log"), Text::npos) << message;
}

TEST_F(UpdateRunTest, NothingIsFetchedWhileTheLauncherRuns) {
  platform.launcherEnds = false;
  EXPECT_EQ(Update().end, UpdateEnd::LauncherStillRunning);
  EXPECT_TRUE(service.calls.empty());
}

TEST_F(UpdateRunTest, ANewLauncherLeftBesideTheOldOneByAKilledRunGoesOnceTheLauncherHasEnded) {
  const Text leftover = "C:\\Apps\\Launcher\\ToviraB2b.exe.yeni";
  struct Case {
    const char* name;
    bool launcherEnds, undeletable;
    UpdateEnd end;
    bool removed, fetched;
  };
  for (const Case& c : {Case{"removed, then the road", true, false, UpdateEnd::Done, true, true},
                        Case{"cannot go (a link): nothing fetched", true, true, UpdateEnd::ReplaceFailed, false, false},
                        Case{"kept while the launcher runs", false, false, UpdateEnd::LauncherStillRunning, false,
                             false}}) {
    UpdateWorld t;
    t.files.files[leftover] = "half a launcher";
    t.platform.launcherEnds = c.launcherEnds;
    if (c.undeletable) t.files.undeletable.insert(leftover);
    const UpdateOutcome outcome = t.Update();
    EXPECT_EQ(outcome.end, c.end) << c.name << ": " << OutcomeMessage(outcome);
    EXPECT_EQ(t.files.files.count(leftover) == 0, c.removed) << c.name;
    EXPECT_EQ(!t.service.calls.empty(), c.fetched) << c.name;
    EXPECT_FALSE(c.undeletable && OutcomeMessage(outcome).find(leftover) == Text::npos) << OutcomeMessage(outcome);
  }
}

TEST_F(UpdateRunTest, ChecksRefuseBeforeAnythingIsInstalled) {
  struct Case {
    std::function<void(UpdateWorld&)> arrange;
    UpdateEnd end;
  };
  const std::vector<Case> cases{
      {[](UpdateWorld& t) { t.service.answers.clear(); }, UpdateEnd::ServiceUnreachable},
      {[](UpdateWorld& t) { t.service.answers[kVersionUrl] = fakes::Answer::Body("20160402"); },
       UpdateEnd::DescriptionMismatch},
      {[](UpdateWorld& t) { t.service.answers[kUpdateUrl] = fakes::Answer::Body("<html>"); },
       UpdateEnd::DescriptionUnusable},
      {[](UpdateWorld& t) { t.platform.msiFolder = "C:\\Apps\\Launcher"; }, UpdateEnd::NoPackageForInstall},
      {[](UpdateWorld& t) { t.downloader.failAfter = 100; }, UpdateEnd::DownloadBroken},
      {[](UpdateWorld& t) { t.downloader.failAfter = 100, t.downloader.errorCode = 12002; }, UpdateEnd::DownloadStalled},
      {[](UpdateWorld& t) { t.downloader.failAfter = 100, t.downloader.errorCode = 12175; }, UpdateEnd::CertificateRefused},
      {[](UpdateWorld& t) { t.platform.diskFullAt = 150; }, UpdateEnd::DiskFull},
      {[](UpdateWorld& t) { t.downloader.announced = 301; }, UpdateEnd::WrongSize},
      {[](UpdateWorld& t) { t.downloader.body += "y"; }, UpdateEnd::WrongSize},
      {[](UpdateWorld& t) { t.downloader.body.pop_back(); }, UpdateEnd::WrongSize},
      {[](UpdateWorld& t) { t.platform.hashOf = [](const Text&) { return Text(64, 'b'); }; }, UpdateEnd::WrongHash},
      {[](UpdateWorld& t) { t.platform.packageSignature = {}; }, UpdateEnd::PackageUnsigned},
      {[](UpdateWorld& t) { t.platform.packageSignature.kind = SignatureCheck::Kind::Invalid; },
       UpdateEnd::SignatureBroken},
      {[](UpdateWorld& t) { t.platform.packageSignature.signer = "OTHER"; }, UpdateEnd::SignedByOther},
      {[](UpdateWorld& t) { t.platform.ownSignature = {}; }, UpdateEnd::UpdaterUnsigned},
      {[](UpdateWorld& t) { t.platform.replaceFails = true; }, UpdateEnd::ReplaceFailed},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    UpdateWorld t;
    cases[i].arrange(t);
    const UpdateOutcome outcome = t.Update();
    EXPECT_EQ(outcome.end, cases[i].end) << "case " << i << ": " << OutcomeMessage(outcome);
    EXPECT_FALSE(OutcomeMessage(outcome).empty()) << "case " << i;
    EXPECT_FALSE(t.Started()) << "case " << i;
    EXPECT_EQ(t.platform.journal.back() == "staged file deleted" || t.platform.journal.size() == 1 ||
                  t.platform.journal.back().rfind("put in place", 0) == 0,
              true)
        << "case " << i;
  }
}

TEST_F(UpdateRunTest, AnUnsignedUpdaterTakesUnsignedPackagesOnlyWithTheTrialKey) {
  platform.ownSignature = {};
  platform.packageSignature = {};
  updater.AcceptUnsigned = true;
  EXPECT_EQ(Update().end, UpdateEnd::Done);
  // A signature broken after signing is refused even then.
  UpdateWorld broken;
  broken.platform.ownSignature = {};
  broken.platform.packageSignature.kind = SignatureCheck::Kind::Invalid;
  broken.updater.AcceptUnsigned = true;
  EXPECT_EQ(broken.Update().end, UpdateEnd::SignatureBroken);
}

TEST_F(UpdateRunTest, CancelDuringTheDownloadInstallsNothing) {
  downloader.onBlock = [&] {
    if (downloader.urls.size() == 1 && progress.last >= 100) gate.Cancel();
  };
  EXPECT_EQ(Update().end, UpdateEnd::Cancelled);
  EXPECT_FALSE(Installed());
  EXPECT_EQ(platform.journal.back(), "staged file deleted");
  EXPECT_EQ(OutcomeMessage({UpdateEnd::Cancelled, {}, {}}), "");
}

TEST(CancelGate, CancelAndInstallExcludeEachOther) {
  CancelGate cancelled;
  EXPECT_TRUE(cancelled.Cancel());
  EXPECT_FALSE(cancelled.BeginInstall());
  CancelGate installing;
  EXPECT_TRUE(installing.BeginInstall());
  EXPECT_FALSE(installing.Cancel());
  EXPECT_FALSE(installing.Cancelled());
}

TEST_F(UpdateRunTest, ABuildThatIsNotThePublishedVersionIsNotStartedNorInstalledAgain) {
  // The package's own version is known only once installed: its MSI.
  service.answers[kUpdateUrl] = fakes::Answer::Body("Version=20160401\nMsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash);
  platform.msiFolder = "C:\\Apps\\Launcher";
  downloader.body = "20160402" + Text(292, 'x');
  const UpdateOutcome first = Update();
  EXPECT_EQ(first.end, UpdateEnd::VersionNotInstalled);
  EXPECT_FALSE(Started());
  const Text message = OutcomeMessage(first);
  EXPECT_NE(message.find("20160402"), Text::npos);
  EXPECT_NE(message.find("Bayinize"), Text::npos);
  // The launcher it left hands off again: the same package is not fetched again.
  platform.journal.clear();
  EXPECT_EQ(Update().end, UpdateEnd::VersionNotInstalled);
  EXPECT_EQ(downloader.urls.size(), 1u);
  EXPECT_FALSE(Installed());
}

// The copied road: the staged exe is the described launcher of this firm, or
// nothing is installed.
struct IdentityCase {
  const char* name;
  ProgramIdentity id;
  Text body;  // the fakes read the file version from its first 8 bytes
  UpdateEnd end;
};

class StagedExeIdentity : public UpdateRunTest, public testing::WithParamInterface<IdentityCase> {};

TEST_P(StagedExeIdentity, IsTheDescribedLauncherOrNothingIsInstalled) {
  platform.identity = GetParam().id;
  downloader.body = GetParam().body;
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, GetParam().end) << OutcomeMessage(outcome);
  EXPECT_EQ(Installed(), GetParam().end == UpdateEnd::Done);
  if (GetParam().end == UpdateEnd::Done) return;
  EXPECT_FALSE(Started());
  EXPECT_EQ(platform.versions[platform.launcher], "20160331");
  const Text message = OutcomeMessage(outcome);
  EXPECT_NE(message.find("20160401"), Text::npos) << message;
  EXPECT_NE(message.find(GetParam().id.originalFilename.empty() ? "?" : GetParam().id.originalFilename), Text::npos)
      << message;
}

const ProgramIdentity kLauncherId{"Tovira B2b", "ToviraB2b", "ToviraB2b.exe", {}, "Brevanis"};
const Text kNewerBody = "20160401" + Text(292, 'x');

INSTANTIATE_TEST_SUITE_P(
    Programs, StagedExeIdentity,
    testing::Values(
        IdentityCase{"the_launcher", kLauncherId, kNewerBody, UpdateEnd::Done},
        IdentityCase{"the_updater", {"Tovira B2b", "ToviraB2bTm", "ToviraB2bTm.exe", {}, "Brevanis"}, kNewerBody,
                     UpdateEnd::NotTheLauncher},
        IdentityCase{"another_program_of_the_firm", {"Tovira Rapor", "Rapor", "Rapor.exe", {}, "Brevanis"}, kNewerBody,
                     UpdateEnd::NotTheLauncher},
        IdentityCase{"another_firms_launcher", {"Tovira B2b", "ToviraB2b", "ToviraB2b.exe", {}, "Baska"}, kNewerBody,
                     UpdateEnd::NotTheLauncher},
        IdentityCase{"no_version_resource", {}, Text(300, 'x'), UpdateEnd::NotTheLauncher},
        IdentityCase{"another_stamp", kLauncherId, "20160402" + Text(292, 'x'), UpdateEnd::NotTheLauncher}),
    [](const auto& info) { return std::string(info.param.name); });

struct StampCase {
  const char* candidate;
  const char* installed;
  bool older;
};

class OlderStamp : public testing::TestWithParam<StampCase> {};

TEST_P(OlderStamp, ComparesEightDigitStampsAsNumbersAndNothingElse) {
  EXPECT_EQ(IsOlderStamp(GetParam().candidate, GetParam().installed), GetParam().older)
      << GetParam().candidate << " over " << GetParam().installed;
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, OlderStamp,
    testing::Values(StampCase{"20150101", "20160331", true}, StampCase{"20160330", "20160331", true},
                    StampCase{"20160331", "20160331", false}, StampCase{"20160401", "20160331", false},
                    StampCase{"20170101", "20161231", false}, StampCase{"19991231", "20000101", true},
                    // An installed launcher without a readable version, or of another form: no order.
                    StampCase{"20150101", "", false}, StampCase{"20150101", "5.2", false},
                    StampCase{"20150101", "2016033", false}, StampCase{"20150101", "201603310", false},
                    StampCase{"20150101", "2016033a", false}, StampCase{"2015010", "20160331", false},
                    StampCase{"", "20160331", false}, StampCase{" 2015010", "20160331", false}));

TEST_F(UpdateRunTest, AnOlderBuildIsNeverInstalledNorFetched) {
  platform.versions[platform.launcher] = "20160501";
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::OlderBuild);
  const Text message = OutcomeMessage(outcome);
  EXPECT_NE(message.find(Turkish(u8"(20160401) kurulu sürümden (20160501) eski")), Text::npos) << message;
  EXPECT_TRUE(downloader.urls.empty());
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(Started());
  // An installed launcher whose version cannot be read is brought up to date.
  UpdateWorld unreadable;
  unreadable.platform.versions[unreadable.platform.launcher] = "";
  EXPECT_EQ(unreadable.Update().end, UpdateEnd::Done);
}

TEST_F(UpdateRunTest, WithTheDescribedBuildInPlaceItIsStartedAndNothingFetched) {
  platform.versions[platform.launcher] = "20160401";
  EXPECT_EQ(Update().end, UpdateEnd::Done);
  EXPECT_TRUE(downloader.urls.empty());
  EXPECT_EQ(platform.journal,
            (std::vector<std::string>{"wait for Olvandir", "start C:\\Apps\\Launcher\\ToviraB2b.exe"}));
}

TEST_F(UpdateRunTest, ADownloadPastItsWholeLimitEndsWithItsOwnMessage) {
  downloader.failAfter = 100;
  downloader.errorCode = kDownloadTooLongCode;
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::DownloadTooLong);
  // 300 bytes and a 30 s request limit: 60.1 s, said as 2 minutes.
  EXPECT_NE(OutcomeMessage(outcome).find("2 dakika"), Text::npos) << OutcomeMessage(outcome);
  EXPECT_FALSE(Installed());
  EXPECT_EQ(platform.journal.back(), "staged file deleted");
}

TEST(DownloadLimit, TwiceTheRequestLimitAndTheSizeAtTheSlowestRate) {
  EXPECT_EQ(DownloadLimitMs(0, 30000), 60000);
  EXPECT_EQ(DownloadLimitMs(2048, 4000), 9000);
  EXPECT_EQ(DownloadLimitMs(452096, 30000), 60000 + 220750);
  EXPECT_EQ(DownloadLimitMs(kMaxPackageBytes, 30000), 60000 + 131072000);
  EXPECT_EQ(DownloadLimitMs(1ull << 40, 30000), 0x7FFFFFFF);
}

TEST_F(UpdateRunTest, AFaultTheRunDoesNotExpectEndsWithItsOwnMessage) {
  downloader.onBlock = [] { throw std::length_error("basic_string::_M_create"); };
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::UnexpectedFailure);
  EXPECT_NE(OutcomeMessage(outcome).find("basic_string::_M_create"), Text::npos) << OutcomeMessage(outcome);
  EXPECT_FALSE(Installed());
  EXPECT_EQ(platform.journal.back(), "staged file deleted");
}

}  // namespace
