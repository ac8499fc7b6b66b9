// The configure step's settings tool: how it reads the file's bytes, the key
// rules it applies, the version numbers it makes of the stamp and the
// sources it writes. Its messages at the configure step itself are checked
// by tests/settings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/Scrambler.h"
#include "tools/ScrambleKeyRules.h"
#include "tools/settings/SettingsFile.h"

namespace {

// A usable file that sets no time limit; the cases change one thing in it. Its only section is
// [Degerler], so a line appended at the end still belongs there.
const std::string kGood =
    "[Degerler]\n"
    "ConnectionInfoUrl = http://127.0.0.1:1/a?No=\n"
    "WebBaseUrl = http://127.0.0.1:1/b?No=\n"
    "VersionUrl = http://127.0.0.1:1/c?No=\n"
    "FirmCode = Brevanis\n"
    "BuildStamp = 20160331\n"
    "ScrambleKey = 0x7000\n"
    "UpdaterAccessWord = abcdefghij12345678\n"
    "SignInProcedure = dbo.sp_Giris\n"
    "SessionPage = Oturum.aspx\n";

// Replaces the first match only. The text in from must occur in the file, or replace throws
// std::out_of_range on the npos position.
std::string With(const std::string& from, const std::string& to, std::string file = kGood) {
  file.replace(file.find(from), from.size(), to);
  return file;
}

// The firm code stands in for the whole file and is compared only when error is empty.
struct ReadCase {
  const char* name;
  std::string file;
  Text firmCode;      // as read, Windows-1254
  std::string error;  // the key and reason, or "" when the file is usable
};

void ExpectRead(const ReadCase& c) {
  SCOPED_TRACE(c.name);
  SettingsError error;
  const auto settings = ReadSettings(c.file, error);
  if (c.error.empty()) {
    ASSERT_TRUE(settings) << error.Message();
    EXPECT_EQ((*settings)["FirmCode"], c.firmCode);
  } else {
    ASSERT_FALSE(settings);
    EXPECT_EQ(error.Message(), c.error);
  }
}

// A file whose bytes are not UTF-8 is Windows-1254 as it stands; one that
// is, is converted; a byte order mark insists on UTF-8.
TEST(SettingsLines, TakeUtf8OrWindows1254Bytes) {
  // The encoding is chosen for the whole file, so one malformed sequence means nothing is
  // converted. C5 9E and C4 B0 are U+015E and U+0130, which become DE and DD; F4 90 80 80 would be
  // U+110000, past the last code point. Well-formed UTF-8 without a Windows-1254 form is refused
  // with its code point instead of being replaced. The zero byte case passes its length, since the
  // literal would otherwise end after the a.
  const ReadCase cases[] = {
      {"utf-8 Turkish letters", With("Brevanis", "\xC5\x9E\xC4\xB0"), "\xDE\xDD", ""},
      {"an overlong form is no UTF-8", With("Brevanis", "\xC0\xAF"), "\xC0\xAF", ""},
      {"a surrogate is no UTF-8", With("Brevanis", "\xED\xA0\x80"), "\xED\xA0\x80", ""},
      {"a cut sequence is no UTF-8", With("Brevanis", "A\xE2\x82"), "A\xE2\x82", ""},
      {"beyond U+10FFFF is no UTF-8", With("Brevanis", "\xF4\x90\x80\x80"), "\xF4\x90\x80\x80", ""},
      {"a byte order mark on what is no UTF-8", "\xEF\xBB\xBF" + With("Brevanis", "\xC0\xAF"), "",
       "[Degerler]: the file starts with a UTF-8 byte order mark but is not valid UTF-8"},
      {"a character beyond the BMP", With("Brevanis", "\xF0\x9F\x98\x80"), "",
       "FirmCode: holds the character \"\xF0\x9F\x98\x80\" (U+1F600), which has no Windows-1254 form"},
      {"U+0080 has no form (0x80 is the euro sign)", With("Brevanis", "\xC2\x80"), "",
       "FirmCode: holds the character \"\xC2\x80\" (U+0080), which has no Windows-1254 form"},
      {"the euro sign", With("Brevanis", "\xE2\x82\xAC"), "\x80", ""},
      {"a zero byte", With("Brevanis", std::string("a\0b", 3)), "", "FirmCode: holds a zero byte"},
      {"UTF-16 big-endian", "\xFE\xFF" + kGood, "", "[Degerler]: the file is UTF-16; save it as UTF-8"},
  };
  for (const ReadCase& c : cases) ExpectRead(c);
}

TEST(ReadSettings, ReadsOnlyItsSectionAndTheLastOfAKey) {
  const ReadCase cases[] = {
      {"another section's keys are not read", With("[Degerler]\n", "[Other]\nFirmCode = X\n[Degerler]\n"),
       "Brevanis", ""},
      {"the last of a key holds", kGood + "FirmCode = Sonra\n", "Sonra", ""},
      {"blanks around a value go, inside it they stay", With("Brevanis", " \t Bre vanis \r"), "Bre vanis", ""},
      {"comments of either kind", With("[Degerler]\n", "[Degerler]\n; a\n# b\n"), "Brevanis", ""},
      {"a key of another section is no key here", With("[Degerler]\n", "[Degerlerx]\n"), "",
       "ConnectionInfoUrl: missing in section [Degerler]"},
      {"a line that is no key = value", With("FirmCode", "Firm-Code"), "",
       "[Degerler]: line is not key = value: Firm-Code = Brevanis"},
      {"an empty value", With("Brevanis", ""), "", "FirmCode: is empty"},
      {"hex key with many leading zeros", With("0x7000", "0x0000007000"), "Brevanis", ""},
      {"hex key too large", With("0x7000", "0x10000"), "", "ScrambleKey: is out of range 0..65535: 0x10000"},
      {"a limit of 3600", kGood + "SignInTimeout = 3600\n", "Brevanis", ""},
      {"a limit of 3601", kGood + "SignInTimeout = 3601\n", "",
       "SignInTimeout: must be a whole number of seconds from 1 to 3600: 3601"},
      {"a limit of 0000", kGood + "HttpRequestTimeout = 0000\n", "",
       "HttpRequestTimeout: must be a whole number of seconds from 1 to 3600: 0000"},
      // The stamp is the form the updater takes a published version in.
      {"a dotted stamp with a word", With("20160331", "5.2-beta_1"), "Brevanis", ""},
      {"a stamp of 32", With("20160331", std::string(32, '9')), "Brevanis", ""},
      {"a stamp of 33", With("20160331", std::string(33, '9')), "",
       "BuildStamp: must be 1 to 32 ASCII letters, digits, '.', '-' or '_': " + std::string(33, '9')},
      {"a stamp with a quote and a space", With("20160331", "1\" /i \"x"), "",
       "BuildStamp: must be 1 to 32 ASCII letters, digits, '.', '-' or '_': 1\" /i \"x"},
      {"a stamp with a backslash", With("20160331", "..\\x"), "",
       "BuildStamp: must be 1 to 32 ASCII letters, digits, '.', '-' or '_': ..\\x"},
  };
  for (const ReadCase& c : cases) ExpectRead(c);
}

// The high bytes a build accepts and those that lose no letter at the ends
// of a reply, as the deployer's guide (docs/deploying.md) lists them.
TEST(ScrambleKeyRules, AcceptAndWarnAsTheDeployersAreTold) {
  std::vector<int> accepted, whole;
  for (int high = 0; high < 256; ++high) {
    // An empty refusal means the high byte is accepted; it may still lose letters.
    if (!ScrambleKeyRefusal(high).empty()) continue;
    accepted.push_back(high);
    if (ScrambleKeyLostLetters(high).empty()) whole.push_back(high);
  }
  std::vector<int> expected = {0x00, 0x01, 0x02, 0x03, 0x1E, 0x1F, 0x40, 0x41};
  for (int h = 0x5A; h <= 0x63; ++h) expected.push_back(h);
  for (int h = 0x70; h <= 0x7F; ++h) expected.push_back(h);
  EXPECT_EQ(accepted, expected);
  EXPECT_EQ(whole, (std::vector<int>{0x00, 0x01, 0x02, 0x03, 0x1E, 0x1F}));
  // h is 0x68, and XOR 0x70 makes it 0x18, a control character.
  EXPECT_NE(ScrambleKeyLostLetters(0x70).find('h'), std::string::npos) << "the h of http";
  // The digit 0 is 0x30, and XOR 0x10 makes it 0x20, the space.
  EXPECT_EQ(ScrambleKeyRefusal(0x10),
            "scrambles the digit 0 into byte 32, which cannot stand unescaped in an HTTP request target");
  // The table is indexed by the high byte, and a null refusal in it matches an empty one from the
  // function.
  EXPECT_EQ(kScrambleKeyRules[0x10].refusal, ScrambleKeyRefusal(0x10));
  EXPECT_EQ(kScrambleKeyRules[0x01].refusal, nullptr);
}

TEST(VersionNumbers, FromADateOrDottedNumbers) {
  // Eight digits are split into year, month and day. Otherwise up to four dotted numbers are
  // taken, each at most 65535, and absent ones are 0. Leading zeros go, so 007.08 gives 7,8,0,0. A
  // stamp that fits neither form gives four zeros, as 65536 and the seven digits of 2016033 do.
  const struct {
    const char* stamp;
    const char* numbers;
  } cases[] = {
      {"20160331", "2016,3,31,0"}, {"5.2", "5,2,0,0"},         {"1.2.3.4", "1,2,3,4"},
      {"65535", "65535,0,0,0"},    {"65536", "0,0,0,0"},       {"123456", "0,0,0,0"},
      {"1.2.3.4.5", "0,0,0,0"},    {"v5-beta", "0,0,0,0"},     {"007.08", "7,8,0,0"},
      {"2016033", "0,0,0,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionNumbers(c.stamp), c.numbers) << c.stamp;
}

TEST(SettingsSource, HoldsTheAddressesAndTheAccessWordScrambledOnly) {
  SettingsError error;
  const auto settings = ReadSettings(kGood + "HttpConnectTimeout = 7\n", error);
  ASSERT_TRUE(settings) << error.Message();
  const std::string source = SettingsSource(*settings);
  EXPECT_EQ(source.find("127.0.0.1"), std::string::npos);
  EXPECT_EQ(source.find("abcdefghij"), std::string::npos);
  std::string scrambledWord;
  // With 0x70 the a becomes \x11. Escaping each byte matters, because a hex escape would swallow a
  // plain digit after it.
  for (unsigned char b : ScrambleText("abcdefghij12345678", 0x7000)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    scrambledWord += hex;
  }
  // The length 18 stands beside the literal, so a zero byte in a scrambled word would not end the
  // text.
  EXPECT_NE(source.find("Text(\"" + scrambledWord + "\", 18)"), std::string::npos);
  // The 7 seconds are written as 7000 milliseconds; limits the file leaves out come out as 30000
  // and 30.
  EXPECT_NE(source.find("const HttpTimeLimits HttpLimits{7000, 30000};"), std::string::npos);
  EXPECT_NE(source.find("const DatabaseTimeLimits DatabaseLimits{30};"), std::string::npos);
  // 0042 and 0072 are the B and r that begin the firm code.
  EXPECT_NE(VersionResource(*settings).find("VALUE \"Comments\", L\"\\x0042\\x0072"), std::string::npos);
}

// Both programs' version resources: the settings' numbers, stamp and firm
// in each, and each program's own names.
TEST(VersionResource, GivesEachProgramItsNamesAndTheSameVersion) {
  SettingsError error;
  const auto settings = ReadSettings(kGood, error);
  ASSERT_TRUE(settings) << error.Message();
  const std::string launcher = VersionResource(*settings);
  const std::string updater = VersionResource(*settings, kUpdaterNames);
  struct Case {
    const std::string& rc;
    std::string description, internalName, fileName;
  };
  const Case cases[] = {
      {launcher, "L\"Tovira B2b\"", "ToviraB2b", "ToviraB2b.exe"},
      {updater, "L\"Tovira B2b G\\x00fcncelleme\"", "ToviraB2bTm", "ToviraB2bTm.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.rc.find("VALUE \"FileDescription\", " + c.description + "\n"), std::string::npos) << c.rc;
    EXPECT_NE(c.rc.find("VALUE \"InternalName\", L\"" + c.internalName + "\"\n"), std::string::npos) << c.rc;
    EXPECT_NE(c.rc.find("VALUE \"OriginalFilename\", L\"" + c.fileName + "\"\n"), std::string::npos) << c.rc;
    EXPECT_NE(c.rc.find("FILEVERSION " + VersionNumbers((*settings)["BuildStamp"]) + "\n"), std::string::npos);
    EXPECT_NE(c.rc.find("VALUE \"Comments\", L\"\\x0042\\x0072"), std::string::npos);
  }
  // Nothing but the names differs.
  std::string renamed = updater;
  for (const auto& [from, to] : {std::pair{cases[1].description, cases[0].description},
                                 std::pair{std::string("L\"ToviraB2bTm"), std::string("L\"ToviraB2b")}}) {
    for (size_t at = renamed.find(from); at != std::string::npos; at = renamed.find(from, at + to.size()))
      renamed.replace(at, from.size(), to);
  }
  EXPECT_EQ(renamed, launcher);
}

}  // namespace
