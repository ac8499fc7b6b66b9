/*
 * Checks how the random filler is built and how the remembered sign-in is loaded and forgotten,
 * against a fake disk, clock and data protection. A loading test puts at most one file in a fresh
 * World, calls LoadRememberedSignIn with its ctx and looks at the kind, the two optional values
 * and the state of the disk. A record is a filler, a user name and a password, each closed by a
 * bar, stored either through the data protection or in the older scrambled form. The filler tests
 * script the clock's seeds, so the same draws can be repeated beside BuildFiller and compared.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "local/RememberRecord.h"
#include "local/RememberedSignIn.h"
#include "tests/doubles/World.h"

namespace {

// High byte 'p': in the older form p, z and } turn into a zero, LF and CR,
// so the records below avoid them except where that is the point.
constexpr std::uint16_t kKey = 0x70A5;
const Text kDataDir = "C:\\ToviraB2B\\Brevanis";
const Text kFile = kDataDir + "\\tovirab2b";
// Twelve characters: a six-digit number leaves room for only three of the four letters.
const Text kFiller = "123456 - ABC";

// ScrambleText XORs with the high byte 0x70, so the same call also turns the form back. It adds no
// line end; a case that wants one appends kCrLf unscrambled.
Text Old(const Text& plain) { return ScrambleText(plain, kKey); }

// The data directory must be set before a load, since kFile lies in it.
struct World : fakes::World {
  World() { state.DataDir = kDataDir; }
};

// A filler is the first number, " - ", then letters and maybe digits.
void ExpectFillerShape(const Text& filler) {
  // The shortest uncut filler already has 1 + 3 + 4 + 3 + 1 = 12 characters, so the cut at 12
  // leaves no shorter one.
  ASSERT_EQ(filler.size(), kFillerLength) << filler;
  // A bar here would end the filler early and shift both fields of the record.
  EXPECT_EQ(filler.find('|'), Text::npos) << filler;
  const std::size_t dash = filler.find(" - ");
  ASSERT_NE(dash, Text::npos) << filler;
  ASSERT_GE(dash, 1u);
  // The largest bound is 865546, so the first number has at most six digits.
  EXPECT_LE(dash, 6u) << filler;
  // A leading zero is right only for the number 0 itself.
  EXPECT_TRUE(dash == 1 || filler[0] != '0') << filler;
  for (std::size_t i = 0; i < dash; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(filler[i]))) << filler;
  // Four letters follow the dash, but after a six-digit number the cut leaves three, so the loop
  // also stops at the end.
  for (std::size_t i = dash + 3; i < filler.size() && i < dash + 7; ++i) {
    EXPECT_TRUE(filler[i] >= 'A' && filler[i] <= 'Z') << filler;
  }
}

// ---------------------------------------------------------------- filler

TEST(Filler, IsTwelveCharactersWithoutABarForEverySeed) {
  for (std::uint32_t seed = 0; seed < 3000; seed += 7) {
    fakes::ScriptedClock clock;
    // The product wraps modulo 2^32, which spreads the small seeds over the whole range.
    clock.last = seed * 2654435761u;
    RandomGenerator random;
    ExpectFillerShape(BuildFiller(random, clock));
  }
}

struct BoundCase {
  int hitDraw;  // which of the four draws below 5 hits; 0 for none
  // Exclusive: the first number runs from 0 to bound - 1.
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
    // Draw n hits when it yields n itself, and the first hit ends the drawing: 3 then 2 is a hit
    // on draw 2.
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
  // The second number goes on from the generator as the letters left it, without a reseed of its
  // own.
  const std::uint32_t second = expected.Below(546852);
  const Text want = (DecimalText(first) + " - " + letters + " - " + DecimalText(second)).substr(0, 12);

  fakes::ScriptedClock clock;
  clock.seeds = c.hitDraw != 0 ? std::deque<std::uint32_t>{seed, afterBound, forLetters}
                               : std::deque<std::uint32_t>{seed, forLetters};
  RandomGenerator random;
  EXPECT_EQ(BuildFiller(random, clock), want);
  // One read seeds the four draws and one the letters; a hit adds a third before the first number.
  EXPECT_EQ(clock.reads, c.hitDraw != 0 ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Draws, FillerBound,
                         testing::Values(BoundCase{1, 865546}, BoundCase{2, 601300}, BoundCase{3, 365000},
                                         BoundCase{4, 258741}, BoundCase{0, 656422}),
                         [](const testing::TestParamInfo<BoundCase>& info) {
                           // A test name may hold only letters, digits and underscores.
                           return info.param.hitDraw ? "Draw" + std::to_string(info.param.hitDraw) : std::string("None");
                         });

// ---------------------------------------------------------------- loading

struct LoadCase {
  // Also becomes the test's name, so letters and digits only.
  const char* name;
  bool protectedForm;
  Text content;  // the record, or for the older form the file's bytes
  std::optional<Text> user, password;  // nullopt: the box keeps its text
};

// k and s scramble to 0x1B and 0x03, so a long record in the older form gains no zero or line end
// from them.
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
  // Loading must not rewrite the file, not even to bring the older form into the protected one.
  const Text before = w.disk.files[kFile];

  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);

  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Loaded);
  EXPECT_EQ(load.value.UserName, c.user);
  EXPECT_EQ(fakes::Plain(load.value.Password), c.password);
  EXPECT_EQ(w.disk.writes, 0);
  EXPECT_EQ(w.disk.deletes, 0);
  EXPECT_EQ(w.disk.files.at(kFile), before);
  EXPECT_TRUE(w.messages.Shown().empty());
}

const Text kCrLf = "\r\n";

// A lone CR or LF in the older form comes back as a pair, unscrambled with the rest: 0x0D and 0x0A
// XOR 0x70 are } and z, so "al", CR, "i" gives "al}zi". A raw zero costs the field it stands in
// and the one after it. A bar inside a field ends it, so "a|li|sifre|" gives "a" and "li". A user
// name may have 254 bytes, but both fields together only 253: 200 + 53 restores the password, 200
// + 54 keeps the user name alone.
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
  // The blob is user B's, so no value comes back, yet the kind stays Loaded rather than Failed.
  w.disk.files[kFile] = w.protection.BlobFor('B', kFiller + "|veli|baskasi|");
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Loaded);
  EXPECT_FALSE(load.value.UserName);
  EXPECT_FALSE(load.value.Password);
  EXPECT_EQ(w.disk.writes, 0);
  EXPECT_EQ(w.disk.deletes, 0);
}

// Without the header the content is read in the older form, also when the
// header cannot be learnt because the data protection refuses to protect.
TEST(LoadRememberedSignIn, OlderFormIsReadWhenTheHeaderCannotBeLearnt) {
  World w;
  w.protection.failProtect = true;
  w.disk.files[kFile] = Old(kFiller + "|ali|sifre|") + kCrLf;
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.value.UserName, "ali");
  EXPECT_EQ(fakes::Plain(load.value.Password), "sifre");
}

TEST(LoadRememberedSignIn, AFileThatCannotBeOpenedFailsWithItsMessage) {
  World w;
  w.disk.files[kFile] = w.protection.Protect(kFiller + "|ali|sifre|");
  // The file exists and holds a good record; only opening it fails, which must be told apart from
  // NoFile.
  w.disk.unreadable.insert(kFile);
  const RememberedSignInLoad load = LoadRememberedSignIn(w.ctx);
  EXPECT_EQ(load.kind, RememberedSignInLoad::Kind::Failed);
  EXPECT_EQ(load.failure.message, "Cannot open file \"" + kFile + "\". In use.");
  EXPECT_FALSE(load.value.UserName);
}

// ---------------------------------------------------------------- forgetting

// A save cut by a kill or a power loss may leave the staging file whole
// beside the file: forgetting removes both, and a failure names its file.
TEST(ForgetSignIn, RemovesTheFileAndALeftoverStagingFile) {
  const Text staging = kFile + ".new";
  // left counts the files still on the disk afterwards. Forgetting goes on after a failed
  // deletion: with only the file undeletable, the staging file still goes and left is 1. With both
  // undeletable, the first failure is the one reported.
  const struct {
    const char* name;
    bool file, leftover;
    std::set<Text> undeletable;
    std::optional<Text> failure;
    std::size_t left;
  } cases[] = {
      {"both go", true, true, {}, std::nullopt, 0},
      {"only the staging file is there", false, true, {}, std::nullopt, 0},
      {"nothing there", false, false, {}, std::nullopt, 0},
      {"the file stays, the staging file goes", true, true, {kFile},
       "Cannot delete file \"" + kFile + "\". Access is denied.", 1},
      {"the staging file stays", true, true, {staging},
       "Cannot delete file \"" + staging + "\". Access is denied.", 1},
      {"both stay: the first is named", true, true, {kFile, staging},
       "Cannot delete file \"" + kFile + "\". Access is denied.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.file) w.disk.files[kFile] = "a record";
    if (c.leftover) w.disk.files[staging] = "a record cut short";
    w.disk.undeletable = c.undeletable;
    const ForgetOutcome forgotten = ForgetSignIn(w.ctx);
    // nullopt stands for an end other than Failed, so having nothing to delete counts as success.
    EXPECT_EQ(forgotten.kind == ForgetEnd::Failed ? std::optional<Text>(forgotten.failure.message) : std::nullopt,
              c.failure);
    EXPECT_EQ(w.disk.files.size(), c.left);
  }
}

}  // namespace
