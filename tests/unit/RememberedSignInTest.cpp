#include <gtest/gtest.h>

#include <cctype>

#include "local/RememberRecord.h"
#include "local/RememberedSignIn.h"
#include "tests/doubles/World.h"

namespace {

using fakes::Journal;

// High byte 'p': in the older form p, z and } turn into a zero, LF and CR,
// so the records below avoid them except where that is the point.
constexpr std::uint16_t kKey = 0x70A5;
const Text kDataDir = "C:\\ToviraB2B\\Brevanis";
const Text kFile = kDataDir + "\\tovirab2b";
const Text kFiller = "123456 - ABC";

Text Old(const Text& plain) { return ScrambleText(plain, kKey); }

struct World : fakes::World {
  World() { state.DataDir = kDataDir; }
  // What the remember-me file holds, unprotected; fails when it is not ours.
  Text StoredRecord() {
    std::optional<Text> record = protection.Unprotect(disk.files.at(kFile));
    EXPECT_TRUE(record.has_value());
    return record.value_or("");
  }
};

// A filler is the first number, " - ", then letters and maybe digits.
void ExpectFillerShape(const Text& filler) {
  ASSERT_EQ(filler.size(), kFillerLength) << filler;
  EXPECT_EQ(filler.find('|'), Text::npos) << filler;
  const std::size_t dash = filler.find(" - ");
  ASSERT_NE(dash, Text::npos) << filler;
  ASSERT_GE(dash, 1u);
  EXPECT_LE(dash, 6u) << filler;
  EXPECT_TRUE(dash == 1 || filler[0] != '0') << filler;
  for (std::size_t i = 0; i < dash; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(filler[i]))) << filler;
  for (std::size_t i = dash + 3; i < filler.size() && i < dash + 7; ++i) {
    EXPECT_TRUE(filler[i] >= 'A' && filler[i] <= 'Z') << filler;
  }
}

// ---------------------------------------------------------------- filler

TEST(Filler, IsTwelveCharactersWithoutABarForEverySeed) {
  for (std::uint32_t seed = 0; seed < 3000; seed += 7) {
    fakes::ScriptedClock clock;
    clock.last = seed * 2654435761u;
    RandomGenerator random;
    ExpectFillerShape(BuildFiller(random, clock));
  }
}

struct BoundCase {
  int hitDraw;  // which of the four draws below 5 hits; 0 for none
  std::uint32_t bound;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << "draw " << c.hitDraw; }

class FillerBound : public testing::TestWithParam<BoundCase> {};

// Seeds are searched so that the draws take the wanted branch; the filler
// must then come from that bound, with the extra reseed only after a hit.
TEST_P(FillerBound, FirstNumberIsDrawnBelowTheChosenBound) {
  const BoundCase c = GetParam();
  std::uint32_t seed = 1;
  RandomGenerator probe;
  for (;; ++seed) {
    probe.Reseed(seed);
    int hit = 0;
    for (int draw = 1; draw <= 4 && hit == 0; ++draw) {
      if (probe.Below(5) == static_cast<std::uint32_t>(draw)) hit = draw;
    }
    if (hit == c.hitDraw) break;
  }
  const std::uint32_t afterBound = 424242, forLetters = 515151;
  RandomGenerator expected;
  if (c.hitDraw != 0) {
    expected.Reseed(afterBound);
  } else {
    expected = probe;  // no reseed: the first number follows the four draws
  }
  const std::uint32_t first = expected.Below(c.bound);
  fakes::ScriptedClock letterClock;
  letterClock.seeds = {forLetters};
  const Text letters = RandomLetters(4, expected, letterClock);
  const std::uint32_t second = expected.Below(546852);
  const Text want = (DecimalText(first) + " - " + letters + " - " + DecimalText(second)).substr(0, 12);

  fakes::ScriptedClock clock;
  clock.seeds = c.hitDraw != 0 ? std::deque<std::uint32_t>{seed, afterBound, forLetters}
                               : std::deque<std::uint32_t>{seed, forLetters};
  RandomGenerator random;
  EXPECT_EQ(BuildFiller(random, clock), want);
  EXPECT_EQ(clock.reads, c.hitDraw != 0 ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Draws, FillerBound,
                         testing::Values(BoundCase{1, 865546}, BoundCase{2, 601300}, BoundCase{3, 365000},
                                         BoundCase{4, 258741}, BoundCase{0, 656422}),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                           return info.param.hitDraw ? "Draw" + std::to_string(info.param.hitDraw) : std::string("None");
                         });

// ---------------------------------------------------------------- loading

struct LoadCase {
  const char* name;
  bool protectedForm;
  Text content;  // the record, or for the older form the file's bytes
  std::optional<Text> user, password;  // nullopt: the box keeps its text
};

Text Name(std::size_t n) { return Text(n, 'k'); }
Text LongRecord(std::size_t user, std::size_t password) {
  return kFiller + "|" + Name(user) + "|" + Text(password, 's') + "|";
}

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTable : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, HandsBackWhatTheRecordHolds) {
  const LoadCase& c = GetParam();
  World w;
  w.disk.files[kFile] = c.protectedForm ? w.protection.Protect(c.content) : c.content;
  const Text before = w.disk.files[kFile];

  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);

  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Loaded);
  EXPECT_EQ(load.fields.UserName, c.user);
  EXPECT_EQ(load.fields.Password, c.password);
  EXPECT_EQ(w.disk.writes, 0);
  EXPECT_EQ(w.disk.deletes, 0);
  EXPECT_EQ(w.disk.files.at(kFile), before);
  EXPECT_TRUE(w.messages.Shown().empty());
}

const Text kCrLf = "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Records, LoadTable,
    testing::Values(
        LoadCase{"Protected", true, kFiller + "|ali|sifre|", "ali", "sifre"},
        LoadCase{"ProtectedBlanksKept", true, kFiller + "|  |  x |", "  ", "  x "},
        LoadCase{"OlderCrLf", false, Old(kFiller + "|ali|sifre|") + kCrLf, "ali", "sifre"},
        LoadCase{"OlderNoLineEnd", false, Old(kFiller + "|ali|sifre|"), "ali", "sifre"},
        LoadCase{"OlderLoneCr", false, Old(kFiller + "|al") + "\r" + Old("i|sifre|") + kCrLf,
                 "al" + Old(kCrLf) + "i", "sifre"},
        LoadCase{"OlderLoneLf", false, Old(kFiller + "|ali|sif") + "\n" + Old("re|") + kCrLf, "ali",
                 "sif" + Old(kCrLf) + "re"},
        LoadCase{"OlderZeroInPassword", false, Old(kFiller + "|ali|sif") + Text(1, '\0') + Old("re|") + kCrLf,
                 "ali", std::nullopt},
        LoadCase{"OlderZeroInUserName", false, Old(kFiller + "|al") + Text(1, '\0') + Old("i|sifre|") + kCrLf,
                 std::nullopt, std::nullopt},
        LoadCase{"OlderEmptyFile", false, "", std::nullopt, std::nullopt},
        LoadCase{"OlderOnlyFiller", false, Old(kFiller + "|") + kCrLf, std::nullopt, std::nullopt},
        LoadCase{"ProtectedOnlyFiller", true, kFiller + "|", std::nullopt, std::nullopt},
        LoadCase{"OlderBarInUserName", false, Old(kFiller + "|a|li|sifre|") + kCrLf, "a", "li"},
        LoadCase{"OlderBarInPassword", false, Old(kFiller + "|ali|si|fre|") + kCrLf, "ali", "si"},
        LoadCase{"ProtectedBarInUserName", true, kFiller + "|a|li|sifre|", "a", "li"},
        LoadCase{"OlderUser254", false, Old(LongRecord(254, 1)) + kCrLf, Name(254), std::nullopt},
        LoadCase{"OlderUser255", false, Old(LongRecord(255, 1)) + kCrLf, std::nullopt, std::nullopt},
        LoadCase{"ProtectedUser254", true, LongRecord(254, 1), Name(254), std::nullopt},
        LoadCase{"ProtectedUser255", true, LongRecord(255, 1), std::nullopt, std::nullopt},
        LoadCase{"TogetherAt253", true, LongRecord(200, 53), Name(200), Text(53, 's')},
        LoadCase{"TogetherAt254", true, LongRecord(200, 54), Name(200), std::nullopt},
        LoadCase{"OlderTogetherAt253", false, Old(LongRecord(200, 53)) + kCrLf, Name(200), Text(53, 's')},
        LoadCase{"OlderTogetherAt254", false, Old(LongRecord(200, 54)) + kCrLf, Name(200), std::nullopt}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(LoadRememberedSignIn, NoFileReadsNothing) {
  World w;
  EXPECT_EQ(LoadRememberedSignIn(w.ctx).kind, RememberedSignInLoad::Kind::NoFile);
  EXPECT_EQ(w.disk.reads, 0);
}

TEST(LoadRememberedSignIn, AnotherUsersBlobRestoresNothing) {
  World w;
  w.disk.files[kFile] = w.protection.BlobFor('B', kFiller + "|veli|baskasi|");
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Loaded);
  EXPECT_FALSE(load.fields.UserName);
  EXPECT_FALSE(load.fields.Password);
  EXPECT_EQ(w.disk.writes, 0);
  EXPECT_EQ(w.disk.deletes, 0);
}

// At the window's creation: the fields the record holds go into their boxes,
// the others keep their texts, and the box is ticked with its handler muted
// (nothing written or deleted), whatever was restored; no file, no tick.
TEST(LoadRememberedSignIn, ThePresenterFillsTheBoxesAndTicksWithoutTheHandler) {
  const struct {
    const char* name;
    std::optional<Text> record;  // nullopt: no file
    Text user, password;
    bool ticked;
  } cases[] = {
      {"whole record", kFiller + "|ali|sifre|", "ali", "sifre", true},
      {"user name only", kFiller + "|ali|", "ali", "eski", true},
      {"only the filler", kFiller + "|", "onceki", "eski", true},
      {"no file", std::nullopt, "onceki", "eski", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.record) w.disk.files[kFile] = w.protection.Protect(*c.record);
    w.view.user = "onceki";
    w.view.password = "eski";
    w.presenter.FormCreate();
    EXPECT_EQ(w.view.user, c.user);
    EXPECT_EQ(w.view.password, c.password);
    EXPECT_EQ(w.view.ticked, c.ticked);
    EXPECT_EQ(w.presenter.RememberTag(), 0);
    EXPECT_EQ(w.disk.writes, 0);
    EXPECT_EQ(w.disk.deletes, 1) << "only the update batch file";
    EXPECT_TRUE(w.messages.boxes.empty());
  }
}

// Without the header the content is read in the older form, also when the
// header cannot be learnt because the data protection refuses to protect.
TEST(LoadRememberedSignIn, OlderFormIsReadWhenTheHeaderCannotBeLearnt) {
  World w;
  w.protection.failProtect = true;
  w.disk.files[kFile] = Old(kFiller + "|ali|sifre|") + kCrLf;
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.fields.UserName, "ali");
  EXPECT_EQ(load.fields.Password, "sifre");
}

TEST(LoadRememberedSignIn, AFileThatCannotBeOpenedFailsWithItsMessageAndTicksNothing) {
  World w;
  w.disk.files[kFile] = w.protection.Protect(kFiller + "|ali|sifre|");
  w.disk.unreadable.insert(kFile);
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Failed);
  EXPECT_EQ(load.failure.message, "Cannot open file \"" + kFile + "\". In use.");
  EXPECT_FALSE(load.fields.UserName);

  w.presenter.FormCreate();
  EXPECT_EQ(w.messages.Errors(), std::vector<Text>{"Cannot open file \"" + kFile + "\". In use."});
  EXPECT_FALSE(w.view.ticked);
  EXPECT_TRUE(w.view.user.empty());
  EXPECT_EQ(w.presenter.RememberTag(), 0);
}

TEST(LoadRememberedSignIn, TheNextSaveReplacesAnOlderFormFile) {
  World w;
  w.disk.files[kFile] = Old(kFiller + "|ali|sifre|") + kCrLf;
  w.presenter.FormCreate();
  w.presenter.chb_hatirlaClick();  // what the sign-in does after the back office answered
  const Text record = w.StoredRecord();
  EXPECT_EQ(record.substr(kFillerLength), "|ali|sifre|");
}

// ---------------------------------------------------------------- the box

const Text kNoUserName = Cp1254FromUtf8(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz");
const Text kNoPassword = Cp1254FromUtf8(u8"Lütfen Öncelikle Şifreyi Belirtiniz");

struct TickCase {
  const char* name;
  Text user, password;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickSaves : public testing::TestWithParam<TickCase> {};

TEST_P(TickSaves, TheRecordIsWrittenProtectedAsTyped) {
  const TickCase& c = GetParam();
  World w;
  w.view.user = c.user;
  w.view.password = c.password;
  w.ClickRememberBox();

  EXPECT_TRUE(w.view.ticked);
  EXPECT_TRUE(w.messages.Shown().empty());
  const Text& content = w.disk.files.at(kFile);
  EXPECT_EQ(content.find(c.password + "|"), Text::npos) << "record in the clear";
  const Text record = w.StoredRecord();
  ExpectFillerShape(record.substr(0, kFillerLength));
  EXPECT_EQ(record.substr(kFillerLength), "|" + c.user + "|" + c.password + "|");
  EXPECT_EQ(record.size(), 15 + c.user.size() + c.password.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, TickSaves,
                         testing::Values(TickCase{"Plain", "ali", "sifre"}, TickCase{"BlanksOnlyUser", "   ", "sifre"},
                                         TickCase{"TurkishAndBlanks", Cp1254FromUtf8(u8" Işıl "),
                                                  Cp1254FromUtf8(u8"ğüşö çİ")}),
                         [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  Text user, password, message;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TickRefused : public testing::TestWithParam<RefusalCase> {};

// The message comes while the box is still ticked; unticking then runs the
// handler again, and that inner run deletes the file.
TEST_P(TickRefused, ShowsTheMessageThenUnticksAndDeletes) {
  const RefusalCase& c = GetParam();
  World w;
  w.disk.files[kFile] = "an earlier record";
  w.view.user = c.user;
  w.view.password = c.password;
  bool tickedWhenShown = false;
  w.messages.onShow = [&](const Text&) { tickedWhenShown = w.view.ticked; };

  w.ClickRememberBox();

  ASSERT_EQ(w.messages.Shown().size(), 1u);
  EXPECT_EQ(w.messages.Shown()[0], c.message);
  EXPECT_TRUE(tickedWhenShown);
  EXPECT_FALSE(w.view.ticked);
  EXPECT_EQ(w.view.changes, 2) << "the click, then the presenter's untick";
  EXPECT_EQ(w.disk.files.count(kFile), 0u);
  EXPECT_EQ(w.disk.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TickRefused,
                         testing::Values(RefusalCase{"EmptyUserName", "", "sifre", kNoUserName},
                                         RefusalCase{"BothEmpty", "", "", kNoUserName},
                                         RefusalCase{"EmptyPassword", "ali", "", kNoPassword},
                                         RefusalCase{"BlanksUserEmptyPassword", " ", "", kNoPassword}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(RememberBox, UntickingDeletesTheFileAndAMissingFileIsNoFailure) {
  World w;
  w.view.user = "ali";
  w.view.password = "sifre";
  w.ClickRememberBox();
  ASSERT_EQ(w.disk.files.count(kFile), 1u);
  w.ClickRememberBox();
  EXPECT_EQ(w.disk.files.count(kFile), 0u);
  w.presenter.chb_hatirlaClick();  // the sign-in's call with the box unticked
  EXPECT_TRUE(w.messages.boxes.empty());
}

TEST(RememberBox, EverySaveDrawsANewFiller) {
  World w;
  w.view.user = "ali";
  w.view.password = "sifre";
  w.ClickRememberBox();
  const Text first = w.StoredRecord();
  w.presenter.chb_hatirlaClick();
  const Text second = w.StoredRecord();
  EXPECT_EQ(w.disk.writes, 2);
  EXPECT_NE(first.substr(0, kFillerLength), second.substr(0, kFillerLength));
  EXPECT_EQ(first.substr(kFillerLength), second.substr(kFillerLength));
}

TEST(RememberBox, AProtectionFailureWritesNothingAndKeepsTheBoxTicked) {
  World w;
  w.disk.files[kFile] = "an earlier record";
  w.protection.failProtect = true;
  w.view.user = "ali";
  w.view.password = "sifre";
  w.ClickRememberBox();
  EXPECT_EQ(w.messages.Errors(), std::vector<Text>{"The data protection refused."});
  EXPECT_TRUE(w.view.ticked);
  EXPECT_EQ(w.disk.writes, 0);
  EXPECT_EQ(w.disk.files.at(kFile), "an earlier record");
}

TEST(RememberBox, AFileThatCannotBeWrittenFailsWithItsMessageAndKeepsTheBoxTicked) {
  World w;
  w.disk.unwritable.insert(kFile);
  w.view.user = "ali";
  w.view.password = "sifre";
  w.ClickRememberBox();
  ASSERT_EQ(w.messages.Errors(), std::vector<Text>{"Cannot create file \"" + kFile + "\". Denied."});
  EXPECT_EQ(w.messages.Errors()[0].find("sifre"), Text::npos);
  EXPECT_TRUE(w.view.ticked);
}

// A file that stays when the box is unticked keeps the password for the next
// start: the user learns it in the platform's words, and the box stays ticked
// so that it shows what is stored. Whoever unticks it: the user, or the
// presenter after one of its two messages.
TEST(RememberBox, AFileThatCannotBeDeletedIsShownAndTheBoxStaysTicked) {
  const Text failure = "Cannot delete file \"" + kFile + "\". Access is denied.";
  {
    SCOPED_TRACE("the user unticks the box");
    World w;
    w.disk.files[kFile] = w.protection.Protect(kFiller + "|ali|sifre|");
    w.disk.undeletable.insert(kFile);
    w.view.ticked = true;
    bool tickedWhenShown = false;
    w.messages.onError = [&](const Text&) { tickedWhenShown = w.view.ticked; };
    w.ClickRememberBox();
    EXPECT_EQ(w.messages.Errors(), std::vector<Text>{failure});
    EXPECT_TRUE(tickedWhenShown) << "ticked again before the failure shows";
    EXPECT_TRUE(w.view.ticked);
    EXPECT_EQ(w.presenter.RememberTag(), 0);
    EXPECT_EQ(w.disk.writes, 0) << "ticking it again saves nothing";
    EXPECT_EQ(w.StoredRecord(), kFiller + "|ali|sifre|");

    // Once the file can go, unticking forgets it.
    w.disk.undeletable.clear();
    w.ClickRememberBox();
    EXPECT_FALSE(w.view.ticked);
    EXPECT_EQ(w.disk.files.count(kFile), 0u);
    EXPECT_EQ(w.messages.boxes.size(), 1u);
  }
  {
    SCOPED_TRACE("ticked with an empty user name, over a file that stays");
    World w;
    w.disk.files[kFile] = "an earlier record";
    w.disk.undeletable.insert(kFile);
    w.ClickRememberBox();
    EXPECT_EQ(w.journal, (Journal{"message " + kNoUserName, "delete failed " + kFile, "error " + failure}));
    EXPECT_TRUE(w.view.ticked);
    EXPECT_EQ(w.disk.files.at(kFile), "an earlier record");
  }
}

}  // namespace
