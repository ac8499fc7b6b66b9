// The update check and the startup handshake against scripted doubles: the
// addresses they build, the order of their steps and the outcome of each road.
#include <gtest/gtest.h>

#include "backoffice/ServiceRequest.h"
#include "context/ServiceAddress.h"
#include "backoffice/StartupHandshake.h"
#include "backoffice/UpdateCheck.h"
#include "login/AnamenPresenter.h"
#include "tests/doubles/World.h"

namespace {

using namespace fakes;

const Text kCaption = "Dikkat...!!!";
// The digit tells which request failed: 1 for the connection text, 2 for the web base.
const Text kMessage1 = Cp1254FromUtf8(u8"İnternet Bağlantı Hatası.1");
const Text kMessage2 = Cp1254FromUtf8(u8"İnternet Bağlantı Hatası.2");
// Covers a refused connection and also an empty or blank connection text, which still gets as far
// as the database.
const Text kServerMessage = Cp1254FromUtf8(u8"Sunucu Bağlantı Hatası.");

// The request number the tail of an address carries, revealed.
Text DigitsOf(const Text& address, const Text& plainUrl) {
  // Scrambling twice with one key gives the text back, so ScrambleText also reveals. The caller
  // must pass an address that begins with plainUrl: only its length is used here, and a shorter
  // address makes substr throw.
  return ScrambleText(address.substr(plainUrl.size()), kKey);
}

// Repeats the draw with the same seed and bound, which lets a test foretell the request number a
// scripted clock leads to.
std::uint32_t FirstDraw(std::uint32_t seed) {
  RandomGenerator generator;
  generator.Reseed(seed);
  return generator.Below(123654);
}

// The number goes out as decimal digits without padding, then scrambled: 0 still gives one
// character, 120 gives three. 123653 is the number just under the bound used in FirstDraw.
TEST(ServiceAddress, IsThePlainAddressFollowedByTheScrambledDigits) {
  const SettingsRecord s = TestSettings();
  const struct {
    std::uint32_t number;
    const char* digits;
  } cases[] = {{0, "0"}, {7, "7"}, {120, "120"}, {123653, "123653"}};
  for (const auto& c : cases) {
    const Text address = ServiceAddress(s.VersionUrl, c.number, kKey);
    EXPECT_EQ(address, kVersionUrl + ScrambleText(c.digits, kKey)) << c.number;
    // With this key the digits go out as '@' and capital letters.
    for (char d : address.substr(kVersionUrl.size())) EXPECT_TRUE(d == '@' || (d >= 'A' && d <= 'I'));
  }
}

// ---- The update check --------------------------------------------------

struct VersionCase {
  const char* name;
  // What the version request gets: a body, or a failure without one.
  Answer answer;
  // True when the updater must be started and the launcher ended.
  bool handsOff;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheckReplies : public testing::TestWithParam<VersionCase> {};

// The comparison is for equality, not for age: an older date hands off just as a newer one does. A
// failed request does not, since there is no reply to compare. The check runs twice, once alone to
// see that it only returns its outcome, then through the presenter, which acts on it.
TEST_P(UpdateCheckReplies, HandsOffExactlyWhenTheTrimmedReplyDiffersFromTheStamp) {
  World w;
  w.AfterCreation();
  w.service.answers[kVersionUrl] = GetParam().answer;
  bool busyAtRequest = false;
  // Runs at both requests, so the value checked below comes from the last one, made by the
  // presenter.
  w.service.onGet = [&] { busyAtRequest = w.view.busy; };
  const UpdateCheckOutcome outcome = CheckForUpdate(w.ctx);
  EXPECT_EQ(outcome.kind == UpdateCheckOutcome::Kind::HandOff, GetParam().handsOff);
  EXPECT_TRUE(w.shell.calls.empty()) << "the step starts nothing itself";

  w.presenter.btn_surumkontrolClick();
  EXPECT_TRUE(w.messages.boxes.empty()) << "the check never shows a message";
  // One request from the direct call and one from the button.
  ASSERT_EQ(w.service.calls.size(), 2u);
  EXPECT_TRUE(busyAtRequest) << "wait cursor during the request";
  EXPECT_FALSE(w.view.busy);
  EXPECT_EQ(w.state.DbReady, kNo);
  if (GetParam().handsOff) {
    ASSERT_EQ(w.shell.calls.size(), 1u);
    EXPECT_EQ(w.shell.calls[0].owner, 1234u);
    EXPECT_EQ(w.shell.calls[0].file, "C:\\Apps\\Launcher\\ToviraB2bTm.exe");
    // The leading blank is part of what UpdaterParameters builds, ahead of the firm code and the
    // access word.
    EXPECT_EQ(w.shell.calls[0].parameters, " Brevanis Tv7Kq2Xw9Lm4Pz8Rb3");
    EXPECT_EQ(w.app.terminations, 1);
  } else {
    EXPECT_TRUE(w.shell.calls.empty());
    EXPECT_EQ(w.app.terminations, 0);
  }
}

// Lengths are given where a zero byte occurs, as a plain literal would end there. A trailing zero
// is trimmed like a blank, 9 bytes becoming the 8 of the stamp; one in the middle stays and makes
// the reply differ. "2016\0" and "0331" are separate literals because together they would be read
// as the octal escape \003 followed by 31.
INSTANTIATE_TEST_SUITE_P(
    Replies, UpdateCheckReplies,
    testing::Values(VersionCase{"SameStamp", Answer::Body("20160331"), false},
                    VersionCase{"SameStampPadded", Answer::Body(" 20160331\r\n"), false},
                    VersionCase{"SameStampTrailingZeroByte", Answer::Body(Text("20160331\0", 9)), false},
                    VersionCase{"OlderDate", Answer::Body("20150101"), true},
                    VersionCase{"NewerDate", Answer::Body("20170615"), true},
                    VersionCase{"WithHyphens", Answer::Body("2016-03-31"), true},
                    VersionCase{"StampAndAWord", Answer::Body("20160331 beta"), true},
                    VersionCase{"ZeroInside", Answer::Body(Text("2016\0" "0331", 9)), true},
                    VersionCase{"Empty", Answer::Body(""), true},
                    VersionCase{"RequestFails", Answer::Failure(), false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(UpdateCheck, UpdaterPathAndParametersFollowTheSettings) {
  SettingsRecord s = TestSettings();
  TLauncherState state;
  // The blank before and the tab after must be trimmed, while the blank inside Program Files
  // stays.
  state.ProgramDir = " C:\\Program Files\\Tovira\t";
  EXPECT_EQ(UpdaterPath(state), "C:\\Program Files\\Tovira\\ToviraB2bTm.exe");
  s.FirmCode = "Acme";
  // The settings keep the access word scrambled; the parameters carry it in plain form.
  s.UpdaterAccessWord = ScrambleText("ABCDEFGHIJ12345678", s.ScrambleKey);
  EXPECT_EQ(UpdaterParameters(s), " Acme ABCDEFGHIJ12345678");
}

TEST(UpdateCheck, DrawsItsOwnNumberFromAFreshSeed) {
  World w;
  w.AfterCreation();
  w.clock.seeds = {4242};
  CheckForUpdate(w.ctx);
  ASSERT_EQ(w.service.calls.size(), 1u);
  // One reading of the clock per check: its seed is used once, and the first draw from it is the
  // number sent.
  EXPECT_EQ(w.clock.reads, 1);
  EXPECT_EQ(DigitsOf(w.service.calls[0], kVersionUrl), DecimalText(FirstDraw(4242)));
}

// ---- The handshake ------------------------------------------------------

struct HandshakeCase {
  const char* name;
  HandshakeEnd outcome;
  std::optional<Answer> connection;  // nullopt: the healthy answer
  bool databaseRefuses;
  // As with connection, nullopt leaves the healthy answer in place.
  std::optional<Answer> webBase;
  const Text* message;  // nullptr: none
  bool opensDatabase;   // the connection ends up open
  // Can be true while opensDatabase is false: an empty text and a refusal both cost one attempt.
  bool attemptsDatabase;
  // Expected only on roads where the database has been opened.
  bool asksWebBase;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const HandshakeCase& c, std::ostream* os) { *os << c.name; }

class HandshakeRoads : public testing::TestWithParam<HandshakeCase> {};

// Runs each road twice. The first World calls the step alone, which must only report how it ended;
// the second goes through FormActivate, which has to turn that end into one box and a termination,
// or into neither.
TEST_P(HandshakeRoads, FollowsTheRoadOfItsFirstFailure) {
  const HandshakeCase& c = GetParam();
  World w;
  w.AfterCreation();
  if (c.connection) w.service.answers[kConnectionUrl] = *c.connection;
  if (c.webBase) w.service.answers[kWebBaseUrl] = *c.webBase;
  w.database.refuses = c.databaseRefuses;

  EXPECT_EQ(RunStartupHandshake(w.ctx, 5150).kind, c.outcome);
  EXPECT_TRUE(w.messages.boxes.empty()) << "the step shows nothing itself";
  EXPECT_EQ(w.app.terminations, 0) << "the step ends nothing itself";
  EXPECT_EQ(w.database.opened.size(), c.attemptsDatabase ? 1u : 0u);
  EXPECT_EQ(w.database.IsOpen(), c.opensDatabase);
  EXPECT_EQ(w.state.DbReady, c.opensDatabase ? kYes : kNo);
  EXPECT_EQ(w.service.CallsTo(kConnectionUrl).size(), 1u);
  EXPECT_EQ(w.service.CallsTo(kWebBaseUrl).size(), c.asksWebBase ? 1u : 0u);
  // Arrived means asked for and not failed. The healthy text is then expected still scrambled;
  // with the empty answer of EmptyWebBase the state is empty too, and that road still ends in
  // Ready.
  const bool webBaseArrives = c.asksWebBase && !(c.webBase && c.webBase->fails);
  EXPECT_EQ(w.state.WebBase, webBaseArrives && !c.webBase ? ScrambleText(kHealthyWebBase, kKey) : "");

  // What the presenter makes of it at the first activation.
  World p;
  // A new World, because the first carries the calls and the state of its own run.
  p.AfterCreation();
  if (c.connection) p.service.answers[kConnectionUrl] = *c.connection;
  if (c.webBase) p.service.answers[kWebBaseUrl] = *c.webBase;
  p.database.refuses = c.databaseRefuses;
  p.presenter.FormActivate();
  if (c.message) {
    ASSERT_EQ(p.messages.boxes.size(), 1u);
    EXPECT_EQ(p.messages.boxes[0].text, *c.message);
    EXPECT_EQ(p.messages.boxes[0].caption, kCaption);
    EXPECT_EQ(p.app.terminations, 1);
    // The box has to come before the termination, otherwise the message could not be read.
    EXPECT_EQ(p.journal.back(), "terminate");
  } else {
    EXPECT_TRUE(p.messages.boxes.empty());
    EXPECT_EQ(p.app.terminations, 0);
  }
  EXPECT_FALSE(p.view.busy);
}

// The fields go by position, {} meaning the healthy answer. When the web base fails, the database
// is already open and DbReady stays yes, though the presenter still shows the second message and
// ends the program.
INSTANTIATE_TEST_SUITE_P(
    Roads, HandshakeRoads,
    testing::Values(
        HandshakeCase{"AllSucceed", HandshakeEnd::Ready, {}, false, {}, nullptr, true, true, true},
        HandshakeCase{"ConnectionTextRequestFails", HandshakeEnd::ConnectionTextFailed, Answer::Failure(), false, {}, &kMessage1, false, false, false},
        HandshakeCase{"EmptyConnectionText", HandshakeEnd::ServerConnectionFailed, Answer::Body(""), false, {}, &kServerMessage, false, true, false},
        HandshakeCase{"BlankConnectionText", HandshakeEnd::ServerConnectionFailed, Answer::Body(" \r\n"), false, {}, &kServerMessage, false, true, false},
        HandshakeCase{"DatabaseRefuses", HandshakeEnd::ServerConnectionFailed, {}, true, {}, &kServerMessage, false, true, false},
        HandshakeCase{"WebBaseRequestFails", HandshakeEnd::WebBaseFailed, {}, false, Answer::Failure(), &kMessage2, true, true, true},
        HandshakeCase{"EmptyWebBase", HandshakeEnd::Ready, {}, false, Answer::Body(""), nullptr, true, true, true}),
    [](const testing::TestParamInfo<HandshakeCase>& info) { return std::string(info.param.name); });

// Trimming is done on the scrambled bytes and not repeated afterwards: in the last case the blanks
// of "Pwd= X " survive, because they are not blanks while scrambled. Unscrambling before trimming
// would change the second and third results.
TEST(Handshake, ConnectionTextIsTrimmedThenUnscrambledThenWidened) {
  // With this key 'P' scrambles to a space and 'p'..'z' to control bytes:
  // whatever they stand for, they are lost to the trimming at either end.
  const struct {
    const char8_t* plain;
    const char16_t* opened;
  } cases[] = {
      {u8"Driver={SQL Server};Server=şube;Pwd=X", u"Driver={SQL Server};Server=şube;Pwd=X"},
      {u8"PDriver={SQL Server};Pwd=XP", u"Driver={SQL Server};Pwd=X"},
      {u8"Driver={SQL Server};Pwd=xyz", u"Driver={SQL Server};Pwd="},
      {u8"Driver={SQL Server};Pwd= X ", u"Driver={SQL Server};Pwd= X "},
  };
  for (const auto& c : cases) {
    World w;
    w.AfterCreation();
    // The line end and the tab are padding around the reply, outside the scrambled text.
    w.service.answers[kConnectionUrl] = Answer::Body("\r\n" + ScrambleText(Cp1254FromUtf8(c.plain), kKey) + "\t");
    RunStartupHandshake(w.ctx, 1);
    ASSERT_EQ(w.database.opened.size(), 1u);
    EXPECT_EQ(w.database.opened[0], c.opened);
  }
}

TEST(Handshake, WebBaseIsKeptTrimmedAndStillScrambled) {
  World w;
  w.AfterCreation();
  const Text scrambled = ScrambleText("Https://b2b.example/", kKey);
  w.service.answers[kWebBaseUrl] = Answer::Body("  " + scrambled + "\r\n");
  RunStartupHandshake(w.ctx, 1);
  // Unlike the connection text, the web base is not unscrambled by the handshake; whoever reads
  // WebBase has to do that.
  EXPECT_EQ(w.state.WebBase, scrambled);
}

TEST(Handshake, BothRequestsCarryTheDigitsOfTheGivenNumber) {
  World w;
  w.AfterCreation();
  // One number serves both requests; it is handed in, not drawn by the handshake.
  RunStartupHandshake(w.ctx, 98765);
  const auto first = w.service.CallsTo(kConnectionUrl);
  const auto second = w.service.CallsTo(kWebBaseUrl);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(DigitsOf(first[0], kConnectionUrl), "98765");
  EXPECT_EQ(DigitsOf(second[0], kWebBaseUrl), "98765");
  EXPECT_EQ(w.service.calls.size(), 2u);
}

// ---- Both, as the first activation runs them ----------------------------

TEST(FirstActivation, UpdateCheckGoesFirstWithADrawOfItsOwn) {
  World w;
  w.AfterCreation();
  // The first seed leads to the handshake's number and the second to that of the update check,
  // although the version request is sent first: the number for the handshake is drawn before the
  // check runs. Swapping the draws would swap n and m below.
  w.clock.seeds = {111, 222};
  w.presenter.FormActivate();

  ASSERT_EQ(w.service.calls.size(), 3u);
  EXPECT_EQ(w.service.calls[0].substr(0, kVersionUrl.size()), kVersionUrl);
  const Text n = DecimalText(FirstDraw(111));
  const Text m = DecimalText(FirstDraw(222));
  // With equal draws the test would pass whichever seed was used for which request.
  ASSERT_NE(n, m);
  EXPECT_EQ(DigitsOf(w.service.calls[0], kVersionUrl), m);
  EXPECT_EQ(DigitsOf(w.service.CallsTo(kConnectionUrl).at(0), kConnectionUrl), n);
  EXPECT_EQ(DigitsOf(w.service.CallsTo(kWebBaseUrl).at(0), kWebBaseUrl), n);
  EXPECT_EQ(w.state.DbReady, kYes);
}

TEST(FirstActivation, NoHandshakeAfterAHandOff) {
  World w;
  w.AfterCreation();
  // Differs from the launcher's own stamp, so the activation hands off and must end before the
  // handshake.
  w.service.answers[kVersionUrl] = Answer::Body("20991231");
  w.presenter.FormActivate();

  EXPECT_EQ(w.shell.calls.size(), 1u);
  EXPECT_EQ(w.service.calls.size(), 1u) << "only the version request";
  EXPECT_TRUE(w.database.opened.empty());
  EXPECT_EQ(w.state.DbReady, kNo);
  EXPECT_TRUE(w.state.WebBase.empty());
  EXPECT_TRUE(w.messages.boxes.empty());
}

TEST(FirstActivation, AFailedVersionRequestLeadsSilentlyIntoTheHandshake) {
  World w;
  w.AfterCreation();
  // With no scripted answer left for this address, the request fails.
  w.service.answers.erase(kVersionUrl);
  w.presenter.FormActivate();
  EXPECT_TRUE(w.shell.calls.empty());
  EXPECT_EQ(w.service.calls.size(), 3u);
  EXPECT_TRUE(w.messages.boxes.empty());
  EXPECT_EQ(w.state.DbReady, kYes);
}

}  // namespace
