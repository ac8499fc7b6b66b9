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
  // nullopt when nothing follows the program name, which is not the same as an access word with an
  // empty firm code.
  std::optional<UpdaterArguments> expected;
};

class ReadArguments : public testing::TestWithParam<ArgumentsCase> {};

// The program name is skipped, up to its closing quote or the first blank. Of the rest, the text
// after the last blank is the access word, so a firm code may itself contain blanks: "Çağlar Yapı
// W0rd" gives "Çağlar Yapı" and "W0rd".
TEST_P(ReadArguments, TakesTheLastWordAsTheAccessWordAndTheRestAsTheFirmCode) {
  const auto got = ReadUpdaterArguments(GetParam().line);
  ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
  // Both sides are known to be empty here; the lines below would dereference an empty optional.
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

// Both parts must match exactly, letter case included, and absent arguments are refused.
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

// The size is that of kBody, the hash is in capitals and the lines end in CR LF. Extra lines go at
// the end, so an Msi package can be added without repeating the rest.
Text Described(const Text& extra = {}) {
  return "# yorum\r\nVersion=20160401\r\nExeUrl=https://paket.example/T.exe\r\nExeSize=300\r\nExeSha256=" +
         Text(64, 'A') + "\r\n" + extra;
}

// Mixes line ends: the Exe lines close with CR LF, the Msi lines with LF and the last one with
// nothing. The line beginning with # has to be skipped.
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
  // A piece of the expected reason, searched for and not compared whole, so the wording around it
  // may change.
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
        BadDescription{"empty", "", "Version"}, BadDescription{"html_page", "<html><body>404</body></html>", "anahtar"},
        BadDescription{"no_package", "Version=20160401\n", "paket"},
        BadDescription{"plain_http_elsewhere",
                       "Version=1\nExeUrl=http://paket.example/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'), "ExeUrl"},
        BadDescription{"ftp", "Version=1\nExeUrl=ftp://paket.example/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'),
                       "ExeUrl"},
        BadDescription{"size_zero", "Version=1\nExeUrl=https://p/T.exe\nExeSize=0\nExeSha256=" + Text(64, 'a'),
                       "ExeSize"},
        BadDescription{"size_huge",
                       "Version=1\nExeUrl=https://p/T.exe\nExeSize=999999999999\nExeSha256=" + Text(64, 'a'),
                       "ExeSize"},
        BadDescription{"short_hash", "Version=1\nExeUrl=https://p/T.exe\nExeSize=3\nExeSha256=abc", "ExeSha256"},
        BadDescription{"twice", "Version=1\nVersion=2\n", "Version"},
        // What the service sends as a version names a file and is compared:
        // a build stamp only, never command text or a path.
        BadDescription{
            "version_with_command",
            "Version=16.4.1\" /i \"http://127.0.0.1:8080/other.msi\" X=\"\nExeUrl=https://p/T.exe\nExeSize=3\n"
            "ExeSha256=" +
                Text(64, 'a'),
            "Version"},
        BadDescription{"version_with_path",
                       "Version=..\\..\\x.bat\nExeUrl=https://p/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'),
                       "Version"},
        BadDescription{"version_too_long",
                       "Version=" + Text(33, '1') + "\nExeUrl=https://p/T.exe\nExeSize=3\nExeSha256=" + Text(64, 'a'),
                       "Version"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host is compared whole: 127.0.0.1.evil.example only begins like the loopback and is refused
// over plain http. The port plays no part, the scheme may be in capitals, and an address with no
// host or with a blank in it is refused even with https.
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

// The host checked is the host connected to: what WinHTTP reads as user info
// ('#', '?' and all before an '@') or a backslash never passes for the loopback.
TEST(PackageAddress, NoFormThatParsersReadDifferentlyPassesForTheLoopback) {
  const char* const refused[] = {
      "http://127.0.0.1#@192.0.2.2:8080/T.exe",
      "http://127.0.0.1?@192.0.2.2:8080/T.exe",
      "http://127.0.0.1:8080#@192.0.2.2/T.exe",
      "http://localhost?x@192.0.2.2/T.exe",
      "http://127.0.0.1@192.0.2.2/T.exe",
      "http://192.0.2.2\\@127.0.0.1/T.exe",
      "http://127.0.0.1\\.192.0.2.2/T.exe",
      "http://127.0.0.1/T.exe#@192.0.2.2",
      "http://127.0.0.1:80x@192.0.2.2/T.exe",
      "http://127.0.0.1:8080:192.0.2.2/T.exe",
      "http://[::1]x/T.exe",
      "https://p#@192.0.2.2/T.exe",
  };
  for (const char* url : refused) EXPECT_FALSE(IsAcceptedPackageAddress(url)) << url;
  EXPECT_TRUE(IsAcceptedPackageAddress("http://127.0.0.1:8080/T.exe?v=2"));
  EXPECT_TRUE(IsAcceptedPackageAddress("http://127.0.0.1?v=2"));
}

// ------------------------------------------------------------------ run

const Text kVersionUrl = "http://svc/Surum?No=";
const Text kUpdateUrl = "http://svc/Guncelleme?No=";
// 8 + 292 = 300 bytes, the ExeSize of Described(); a change of one needs a change of the other.
const Text kBody = "20160401" + Text(292, 'x');  // the fakes read the version from the first 8 bytes

// Keeps the whole list of steps but only the latest progress, which is enough to cancel at a given
// point.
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
  // rfind with position 0 tests how a line begins. Either road counts: a copied launcher put in
  // place, or a run of msiexec.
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

  // Members are built in the order they are declared: files takes the journal, and ctx takes most
  // of what stands above it, so both must stay below what they use.
  fakes::Journal journal;
  SettingsRecord settings;
  UpdaterSettingsRecord updater;
  fakes::ScriptedService service;
  fakes::ScriptedDownloader downloader;
  fakes::FakeUpdatePlatform platform;
  fakes::MemoryDisk files{journal};
  fakes::ScriptedClock clock;
  RandomGenerator random;
  // Tests change settings and doubles after this line has run, and Update() has to see the
  // changes, so ctx must refer to these members and not hold copies.
  UpdateContext ctx{settings, updater, service, downloader, platform, files, random, clock, "C:\\Apps\\Launcher"};
  RecordedProgress progress;
  // Shared by Update() and the hook of the cancel test, which calls Cancel() on it in the middle
  // of a run.
  CancelGate gate;
};

// Inheriting the world makes its doubles plain members of each test, and googletest builds a new
// fixture, hence a new world, for each one.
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
  EXPECT_EQ(platform.journal[2], "msiexec C:\\State\\msiexec.log");
}

struct MsiCase {
  const char* name;
  InstallResult::Kind kind;
  UpdateEnd end;
};

// UpdateRunTest is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MsiexecEnds : public UpdateRunTest, public testing::WithParamInterface<MsiCase> {};

TEST_P(MsiexecEnds, EachWithItsOwnMessageAndNoStart) {
  service.answers[kUpdateUrl] = fakes::Answer::Body("Version=20160401\nMsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash);
  platform.msiFolder = "C:\\Apps\\Launcher";
  // The code is the same in every case, so the differing ends can only follow from the kind.
  platform.msiResult = {GetParam().kind, 1603};
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, GetParam().end);
  EXPECT_FALSE(OutcomeMessage(outcome).empty());
  EXPECT_FALSE(Started());
  // The staged package is removed after these ends too, not just after a success.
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
  EXPECT_NE(message.find("C:\\State\\msiexec.log"), Text::npos) << message;
}

TEST_F(UpdateRunTest, NothingIsFetchedWhileTheLauncherRuns) {
  // The wait comes before the first request, so a launcher that does not end stops the run without
  // any traffic.
  platform.launcherEnds = false;
  EXPECT_EQ(Update().end, UpdateEnd::LauncherStillRunning);
  EXPECT_TRUE(service.calls.empty());
}

TEST_F(UpdateRunTest, ANewLauncherLeftBesideTheOldOneByAKilledRunGoesOnceTheLauncherHasEnded) {
  // Lies beside the launcher, with .yeni added to its name.
  const Text leftover = "C:\\Apps\\Launcher\\ToviraB2b.exe.yeni";
  struct Case {
    const char* name;
    bool launcherEnds, undeletable;
    UpdateEnd end;
    bool removed, fetched;
  };
  // The leftover is dealt with after the wait and before the first request: it stays while the
  // launcher runs, and if it cannot be deleted the run ends in ReplaceFailed with nothing fetched.
  for (const Case& c : {Case{"removed, then the road", true, false, UpdateEnd::Done, true, true},
                        Case{"cannot go (a link): nothing fetched", true, true, UpdateEnd::ReplaceFailed, false, false},
                        Case{"kept while the launcher runs", false, false, UpdateEnd::LauncherStillRunning, false,
                             false}}) {
    // Each case gets a world of its own; the one in the fixture is not used.
    UpdateWorld t;
    t.files.files[leftover] = "half a launcher";
    t.platform.launcherEnds = c.launcherEnds;
    if (c.undeletable) t.files.undeletable.insert(leftover);
    const UpdateOutcome outcome = t.Update();
    EXPECT_EQ(outcome.end, c.end) << c.name << ": " << OutcomeMessage(outcome);
    EXPECT_EQ(t.files.files.count(leftover) == 0, c.removed) << c.name;
    EXPECT_EQ(!t.service.calls.empty(), c.fetched) << c.name;
    // Reads as an implication: if the file could not be deleted, the message must name it.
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
      {[](UpdateWorld& t) { t.downloader.failAfter = 100, t.downloader.cause = HttpCause::TimedOut; },
       UpdateEnd::DownloadStalled},
      {[](UpdateWorld& t) { t.downloader.failAfter = 100, t.downloader.cause = HttpCause::Certificate; },
       UpdateEnd::CertificateRefused},
      {[](UpdateWorld& t) { t.platform.diskFullAt = 150; }, UpdateEnd::DiskFull},
      {[](UpdateWorld& t) { t.downloader.announced = 301; }, UpdateEnd::WrongSize},
      {[](UpdateWorld& t) { t.downloader.body += "y"; }, UpdateEnd::WrongSize},
      {[](UpdateWorld& t) { t.downloader.body.pop_back(); }, UpdateEnd::DownloadShort},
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

// What the service sends as a version is data: a text that is not a build
// stamp ends the run before anything is fetched or installed, and is never
// shown nor put on a command line.
TEST_F(UpdateRunTest, AVersionThatIsNotABuildStampEndsTheRunUnusedAndUnshown) {
  const Text injected = "16.4.1\" /i \"http://127.0.0.1:8080/other.msi\" X=\"";
  const Text msi = "MsiUrl=https://p/T.msi\nMsiSize=300\nMsiSha256=" + kHash + "\n";
  struct Case {
    const char* name;
    Text versionText, describedVersion;
    UpdateEnd end;
    Text named;  // what the message names
  };
  const Case cases[] = {
      {"the description's Version", "20160401", injected, UpdateEnd::DescriptionUnusable, Text("Version")},
      {"both, as the attack needs", injected, injected, UpdateEnd::NotAVersion, Turkish(u8"sürüm metni")},
      {"a page for a version", "<html><body>Bak\xFDm</body></html>", "20160401", UpdateEnd::NotAVersion,
       Turkish(u8"sürüm metni")},
      {"an empty version text", "", "20160401", UpdateEnd::NotAVersion, Turkish(u8"sürüm metni")},
      {"a long version text", Text(200 * 1024, '7'), "20160401", UpdateEnd::NotAVersion, Turkish(u8"sürüm metni")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld t;
    t.platform.msiFolder = "C:\\Apps\\Launcher";
    t.service.answers[kVersionUrl] = fakes::Answer::Body(c.versionText);
    t.service.answers[kUpdateUrl] = fakes::Answer::Body("Version=" + c.describedVersion + "\n" + msi);
    const UpdateOutcome outcome = t.Update();
    const Text message = OutcomeMessage(outcome);
    EXPECT_EQ(outcome.end, c.end) << message;
    EXPECT_NE(message.find(c.named), Text::npos) << message;
    EXPECT_EQ(message.find("other.msi"), Text::npos) << message;
    EXPECT_EQ(message.find("<html"), Text::npos) << message;
    EXPECT_LT(message.size(), 400u);
    EXPECT_FALSE(t.Installed());
    EXPECT_TRUE(t.downloader.urls.empty());
  }
}

// Each failure of an answer says what happened in words of its own: what
// the server answered, that it redirected, that it sent too much or too
// little; never "could not be reached" for a server that answered.
TEST_F(UpdateRunTest, EachFailedAnswerSaysWhatTheServerDid) {
  using fakes::Answer;
  struct Case {
    const char* name;
    std::function<void(UpdateWorld&)> arrange;
    UpdateEnd end;
    Text shown;  // in the message
  };
  const std::vector<Case> cases{
      {"version 404", [](UpdateWorld& t) { t.service.answers[kVersionUrl] = Answer::Failure(HttpCause::Status, 404); },
       UpdateEnd::ServiceRefused, Turkish(u8"404 adres bulunamadı")},
      {"description 404",
       [](UpdateWorld& t) { t.service.answers[kUpdateUrl] = Answer::Failure(HttpCause::Status, 404); },
       UpdateEnd::ServiceRefused, Turkish(u8"404")},
      {"description 503",
       [](UpdateWorld& t) { t.service.answers[kUpdateUrl] = Answer::Failure(HttpCause::Status, 503); },
       UpdateEnd::ServiceRefused, Turkish(u8"503 hizmet")},
      {"version redirected",
       [](UpdateWorld& t) { t.service.answers[kVersionUrl] = Answer::Failure(HttpCause::Redirected, 301); },
       UpdateEnd::ServiceRefused, Turkish(u8"301 başka bir adrese yönlendirme")},
      {"description of 10 MB",
       [](UpdateWorld& t) { t.service.answers[kUpdateUrl] = Answer::Failure(HttpCause::TooLarge, 0); },
       UpdateEnd::AnswerTooLarge, Turkish(u8"çok büyük")},
      {"description's certificate revoked",
       [](UpdateWorld& t) { t.service.answers[kUpdateUrl] = Answer::Failure(HttpCause::Certificate, 0); },
       UpdateEnd::CertificateRefused, Turkish(u8"sertifika")},
      {"no server", [](UpdateWorld& t) { t.service.answers.erase(kUpdateUrl); }, UpdateEnd::ServiceUnreachable,
       Turkish(u8"ulaşılamadı")},
      {"package redirected",
       [](UpdateWorld& t) {
         t.downloader.failAfter = 0, t.downloader.cause = HttpCause::Redirected, t.downloader.status = 302;
       },
       UpdateEnd::PackageRedirected, Turkish(u8"yönlendiriliyor (yanıt 302)")},
      {"package 404",
       [](UpdateWorld& t) {
         t.downloader.failAfter = 0, t.downloader.cause = HttpCause::Status, t.downloader.status = 404;
       },
       UpdateEnd::PackageRefused, Turkish(u8"404 adres bulunamadı")},
      {"package broke off its length",
       [](UpdateWorld& t) { t.downloader.failAfter = 200, t.downloader.cause = HttpCause::BrokeOff; },
       UpdateEnd::DownloadBroken, Turkish(u8"bağlantı kesildi")},
      {"package cut short without a length", [](UpdateWorld& t) { t.downloader.body.resize(120); },
       UpdateEnd::DownloadShort, Turkish(u8"300 baytından yalnızca 120 bayt geldi")},
      {"package's hash cannot be made",
       [](UpdateWorld& t) {
         t.platform.hashOf = [](const Text&) -> Text {
           throw PlatformError("CryptHashData failed", "CryptHashData", 8);
         };
       },
       UpdateEnd::VerificationFailed, Turkish(u8"doğrulanamadı (CryptHashData failed)")},
      {"a system's long words are cut",
       [](UpdateWorld& t) {
         t.platform.hashOf = [](const Text&) -> Text { throw PlatformError(Text(200 * 1024, 'w'), "X", 8); };
       },
       UpdateEnd::VerificationFailed, Text("www\x85")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld t;
    c.arrange(t);
    const UpdateOutcome outcome = t.Update();
    const Text message = OutcomeMessage(outcome);
    EXPECT_EQ(outcome.end, c.end) << message;
    EXPECT_NE(message.find(c.shown), Text::npos) << message;
    EXPECT_LT(message.size(), 400u);
    EXPECT_FALSE(t.Installed());
    EXPECT_FALSE(t.Started());
  }
}

// Whatever a detail holds (a system's words, a server's, a certificate's
// name), no message grows past a box the screen can show, and a detail's own
// text is never read for marks.
TEST(OutcomeMessage, EveryMessageIsBoundedWhateverItsDetails) {
  const Text huge(200 * 1024, 'w');
  for (int code = 0; code < 64; ++code) {
    const Text message = OutcomeMessage(UpdateOutcome{static_cast<UpdateEnd>(code), huge, huge});
    EXPECT_LT(message.size(), 700u) << code;
  }
  const Text message = OutcomeMessage(UpdateOutcome{UpdateEnd::VerificationFailed, "a {2} b", "X"});
  EXPECT_NE(message.find("(a {2} b)"), Text::npos) << message;
}

// An editor that marks its UTF-8 puts the mark before the text: read past it,
// in the version text and in the description.
TEST_F(UpdateRunTest, AByteOrderMarkIsReadPast) {
  const Text mark = "\xEF\xBB\xBF";
  service.answers[kVersionUrl] = fakes::Answer::Body(mark + "20160401\r\n");
  service.answers[kUpdateUrl] = fakes::Answer::Body(mark + Described());
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::Done) << OutcomeMessage(outcome);
  EXPECT_TRUE(Started());
}

TEST_F(UpdateRunTest, AnUnsignedUpdaterTakesUnsignedPackagesOnlyWithTheTrialKey) {
  // Default signatures mean unsigned, here for the updater and the package alike, so there is no
  // certificate to compare.
  platform.ownSignature = {};
  platform.packageSignature = {};
  updater.AcceptUnsigned = true;
  EXPECT_EQ(Update().end, UpdateEnd::Done);
  // A signature broken after signing is refused even then.
  UpdateWorld broken;
  // A second world, because the fixture's own has already been through a complete update.
  broken.platform.ownSignature = {};
  broken.platform.packageSignature.kind = SignatureCheck::Kind::Invalid;
  broken.updater.AcceptUnsigned = true;
  EXPECT_EQ(broken.Update().end, UpdateEnd::SignatureBroken);
}

TEST_F(UpdateRunTest, CancelDuringTheDownloadInstallsNothing) {
  // Runs during the download. Once 100 bytes are reported for the first file, the gate is
  // cancelled from inside, and the run has to notice it before installing.
  downloader.onBlock = [&] {
    if (downloader.urls.size() == 1 && progress.last >= 100) gate.Cancel();
  };
  EXPECT_EQ(Update().end, UpdateEnd::Cancelled);
  EXPECT_FALSE(Installed());
  EXPECT_EQ(platform.journal.back(), "staged file deleted");
  // A cancelled run has nothing to tell, in contrast to the refusals above, whose messages must
  // not be empty.
  EXPECT_EQ(OutcomeMessage({UpdateEnd::Cancelled, {}, {}}), "");
}

// Whichever call comes first wins: after Cancel() no install may begin, and after BeginInstall() a
// cancel is turned down and leaves no mark, so Cancelled() stays false.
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

// What the run hands the report: the road and the versions, as far as it got.
struct FactsCase {
  const char* name;
  std::function<void(UpdateWorld&)> arrange;
  UpdateEnd end;
  UpdateFacts facts;
};

class RunFacts : public UpdateWorld, public testing::TestWithParam<FactsCase> {};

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
        FactsCase{"CopiedExeUpdated", [](UpdateWorld&) {}, UpdateEnd::Done,
                  {"20160331", "20160401", "20160401", UpdateRoad::Exe}},
        FactsCase{"PackageInstalled",
                  [](UpdateWorld& w) {
                    w.service.answers[kUpdateUrl] = fakes::Answer::Body(
                        Described("MsiUrl=https://paket.example/T.msi\nMsiSize=300\nMsiSha256=" + kHash));
                    w.platform.msiFolder = "C:\\Apps\\Launcher";
                  },
                  UpdateEnd::Done, {"20160331", "20160401", "20160401", UpdateRoad::Msi}},
        FactsCase{"WrongHashLeavesTheLauncher",
                  [](UpdateWorld& w) { w.platform.hashOf = [](const Text&) { return Text(64, 'b'); }; },
                  UpdateEnd::WrongHash, {"20160331", "20160331", "20160401", UpdateRoad::Exe}},
        FactsCase{"NoServiceBeforeTheRoad", [](UpdateWorld& w) { w.service.answers.clear(); },
                  UpdateEnd::ServiceUnreachable, {"20160331", "20160331", "", UpdateRoad::Unknown}},
        FactsCase{"PackageThatIsNotThePublishedVersion",
                  [](UpdateWorld& w) {
                    w.service.answers[kUpdateUrl] = fakes::Answer::Body(
                        Described("MsiUrl=https://paket.example/T.msi\nMsiSize=300\nMsiSha256=" + kHash));
                    w.platform.msiFolder = "C:\\Apps\\Launcher";
                    w.downloader.body = "20160402" + Text(292, 'x');
                  },
                  UpdateEnd::VersionNotInstalled, {"20160331", "20160402", "20160401", UpdateRoad::Msi}}),
    [](const testing::TestParamInfo<FactsCase>& info) { return info.param.name; });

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

TEST_F(UpdateRunTest, AnOlderBuildIsNeverInstalledNorFetched) {
  platform.versions[platform.launcher] = "20160501";
  const UpdateOutcome outcome = Update();
  EXPECT_EQ(outcome.end, UpdateEnd::OlderThanInstalled);
  const Text message = OutcomeMessage(outcome);
  EXPECT_NE(message.find(Turkish(u8"(20160401), kurulu sürümden (20160501) daha eski")), Text::npos) << message;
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
  downloader.cause = HttpCause::TooSlow;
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
