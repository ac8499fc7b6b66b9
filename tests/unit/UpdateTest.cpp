#include <gtest/gtest.h>

#include "doubles/Fakes.h"
#include "doubles/UpdateFakes.h"
#include "context/Scrambler.h"
#include "update/Arguments.h"
#include "update/Description.h"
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

TEST(HandOver, TheCopyGetsTheSameParametersAndTheLockLast) {
  Text line = "\"C:\\Prog\\ToviraB2bTm.exe\"" +
              HandOverParameters("\"C:\\Apps\\ToviraB2bTm.exe\"  Brevanis Tv7Kq2\r\n", 1234);
  EXPECT_EQ(line, "\"C:\\Prog\\ToviraB2bTm.exe\"  Brevanis Tv7Kq2 /devral:1234");
  EXPECT_EQ(TakeHandOverMark(line), 1234u);
  const auto arguments = ReadUpdaterArguments(line);
  ASSERT_TRUE(arguments);
  EXPECT_EQ(arguments->firmCode, "Brevanis");
  EXPECT_EQ(arguments->accessWord, "Tv7Kq2");
}

TEST(HandOver, WithoutAWellFormedMarkTheLineStaysAsItIs) {
  for (const Text& given : {Text("\"x.exe\" Brevanis Tv7Kq2"), Text("\"x.exe\" Brevanis Tv7Kq2 /devral:"),
                            Text("\"x.exe\" Brevanis Tv7Kq2 /devral:12a"), Text("\"x.exe\" Brevanis Tv7Kq2 /devral:0"),
                            Text("\"x.exe\" Brevanis Tv7Kq2 /devral:99999999999")}) {
    Text line = given;
    EXPECT_FALSE(TakeHandOverMark(line)) << given;
    EXPECT_EQ(line, given);
  }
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
            (std::vector<std::string>{"wait for Olvandir", "stage", "put in place C:\\Apps\\Launcher\\ToviraB2b.exe",
                                      "staged file deleted", "start C:\\Apps\\Launcher\\ToviraB2b.exe"}));
  EXPECT_EQ(downloader.urls, std::vector<Text>{"https://paket.example/T.exe"});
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

TEST_F(UpdateRunTest, WhatEarlierRunsLeftInTheStagingFolderGoesOnceTheLauncherHasEnded) {
  EXPECT_EQ(Update().end, UpdateEnd::Done);
  EXPECT_EQ(platform.leftoverRemovals, 1);
  // Even a run that ends before it fetches anything.
  UpdateWorld unreachable;
  unreachable.service.answers.clear();
  EXPECT_EQ(unreachable.Update().end, UpdateEnd::ServiceUnreachable);
  EXPECT_EQ(unreachable.platform.leftoverRemovals, 1);
  // Not while the launcher (and so maybe a killed run's msiexec) may run.
  UpdateWorld running;
  running.platform.launcherEnds = false;
  EXPECT_EQ(running.Update().end, UpdateEnd::LauncherStillRunning);
  EXPECT_EQ(running.platform.leftoverRemovals, 0);
}

TEST_F(UpdateRunTest, ThePackageIsTheFirmsPackageOfTheDescribedNewerVersionBeforeMsiexecRuns) {
  struct Case {
    const char* name;
    Text installed;
    std::optional<MsiIdentity> identity;
    UpdateEnd end;
    bool fetched;
    const char* words;
  };
  for (const Case& c : {
           Case{"the firm's package of 20160401", "20160331", MsiIdentity{"{upgrade}", "16.4.1"}, UpdateEnd::Done,
                true, ""},
           Case{"another firm's", "20160331", MsiIdentity{"{OTHER}", "16.4.1"}, UpdateEnd::PackageOfAnotherProduct,
                true, "UpgradeCode {OTHER}"},
           Case{"no UpgradeCode", "20160331", MsiIdentity{"", "16.4.1"}, UpdateEnd::PackageOfAnotherProduct, true,
                "UpgradeCode"},
           Case{"not an MSI", "20160331", std::nullopt, UpdateEnd::PackageOfAnotherProduct, true, "could not be opened"},
           Case{"another version", "20160331", MsiIdentity{"{UPGRADE}", "16.4.2"}, UpdateEnd::PackageVersionMismatch,
                true, "(16.4.2)"},
           Case{"no version", "20160331", MsiIdentity{"{UPGRADE}", ""}, UpdateEnd::PackageVersionMismatch, true,
                "20160401 = 16.4.1"},
           // Older than the installed one: said before anything is fetched.
           Case{"older than the installed", "20160402", MsiIdentity{"{UPGRADE}", "16.4.1"},
                UpdateEnd::OlderThanInstalled, false, "(20160402)"},
           Case{"the installed one's version unknown", "", MsiIdentity{"{UPGRADE}", "16.4.1"}, UpdateEnd::Done, true,
                ""}}) {
    UpdateWorld t;
    t.service.answers[kUpdateUrl] =
        fakes::Answer::Body("Version=20160401\nMsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash);
    t.platform.msiFolder = "C:\\Apps\\Launcher";
    t.platform.versions[t.platform.launcher] = c.installed;
    t.platform.msiIdentity = c.identity;
    const UpdateOutcome outcome = t.Update();
    EXPECT_EQ(outcome.end, c.end) << c.name << ": " << OutcomeMessage(outcome);
    EXPECT_NE(OutcomeMessage(outcome).find(c.words), Text::npos) << c.name << ": " << OutcomeMessage(outcome);
    EXPECT_EQ(!t.downloader.urls.empty(), c.fetched) << c.name;
    EXPECT_EQ(t.Installed(), c.end == UpdateEnd::Done) << c.name;
  }
}

TEST_F(UpdateRunTest, ABuildThatIsNotThePublishedVersionIsNotStartedNorInstalledAgain) {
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

}  // namespace
