/*
 * Checks how the portal is opened in a browser: the address is joined, quoted into the browser's
 * arguments, a browser program is looked for, and the shell starts it. The text and path functions
 * are fed plain tables and compared character by character. The registered search, the drive
 * lookup and the presenter run against a World, whose fake shell, disk, view and application take
 * a row's input and record what was done. A row that needs a World builds its own, so nothing
 * carries over between rows. In the presenter tests AfterHandshake comes first, then the row's own
 * state, then LaunchBrowser, then the checks.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backoffice/BrowserLaunch.h"
#include "tests/doubles/World.h"

namespace {

using fakes::World;

// The address has to stay one argument when the command line is split again. It is put in double
// quotes when it holds a blank, a tab or a double quote. Inside them a double quote gets a
// backslash, and backslashes are doubled only where a double quote follows: a\"b has one backslash
// before its quote, so two are written for it and a third for the quote, giving "a\\\"b".
TEST(LaunchArgs, OneArgumentByTheCommandLineRules) {
  struct Case {
    const char* name;
    Text address;
    Text chrome;   // after " --app="
    Text firefox;  // after " -new-window "
  };
  const Text plain = "http://portal.test/Services/Oturum.aspx?Session=S-1";
  const Case cases[] = {
      {"plain", plain, plain, plain},
      {"backslashes without quote or blank stay", R"(a\b\\c\)", R"(a\b\\c\)", R"(a\b\\c\)"},
      {"space", "http://portal.test/Services/Oturum.aspx?Session=a b", "\"http://portal.test/Services/Oturum.aspx?Session=a b\"",
       "\"http://portal.test/Services/Oturum.aspx?Session=a b\""},
      {"tab", "a\tb", "\"a\tb\"", "\"a\tb\""},
      {"double quote", R"(a"b)", R"("a\"b")", R"("a\"b")"},
      {"only a double quote", R"(")", R"("\"")", R"("\"")"},
      {"one backslash before a quote", R"(a\"b)", R"("a\\\"b")", R"("a\\\"b")"},
      {"two backslashes before a quote", R"(a\\"b)", R"("a\\\\\"b")", R"("a\\\\\"b")"},
      {"backslash inside a quoted text stays single", R"(a\b c)", R"("a\b c")", R"("a\b c")"},
      {"one backslash at the end", R"(a b\)", R"("a b\\")", R"("a b\\")"},
      {"three backslashes at the end", R"(a b\\\)", R"("a b\\\\\\")", R"("a b\\\\\\")"},
      {"empty", "", "", R"("")"},
      {"empty parts joined", "/Services/?Session=", "/Services/?Session=", "/Services/?Session="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildLaunchArgs(Browser::Chrome, c.address), " --app=" + c.chrome);
    EXPECT_EQ(BuildLaunchArgs(Browser::Firefox, c.address), " -new-window " + c.firefox);
  }
}

// The address is base, "/Services/", page, "?Session=" and session, one after another. Nothing is
// trimmed or escaped: a base ending in a slash gives two slashes, and a blank, an ampersand, %20
// or a double quote in the session comes out unchanged. Making such characters fit for a command
// line is left to BuildLaunchArgs.
TEST(PortalAddress, JoinedAsReceivedNothingEncoded) {
  struct Case {
    Text base, page, session, address;
  };
  const Case cases[] = {
      {"http://portal.test", "Oturum.aspx", "S-1", "http://portal.test/Services/Oturum.aspx?Session=S-1"},
      {"", "Oturum.aspx", "S-1", "/Services/Oturum.aspx?Session=S-1"},
      {"http://portal.test", "Oturum.aspx", "", "http://portal.test/Services/Oturum.aspx?Session="},
      {"http://p/", "O.aspx", Cp1254FromUtf8(u8"a b&c=ş%20\"") ,
       Cp1254FromUtf8(u8"http://p//Services/O.aspx?Session=a b&c=ş%20\"")},
  };
  for (const Case& c : cases) EXPECT_EQ(PortalAddress(c.base, c.page, c.session), c.address);
}

// The paths start at the colon because the drive is put in front of them later. The digit gives
// the order in which the two places of a browser are tried.
const char* const kChrome1 = R"(:\Program Files (x86)\Google\Chrome\Application\chrome.exe)";
const char* const kChrome2 = R"(:\Program Files\Google\Chrome\Application\chrome.exe)";
const char* const kFirefox1 = R"(:\Program Files (x86)\Mozilla Firefox\Firefox.exe)";
const char* const kFirefox2 = R"(:\Program Files\Mozilla Firefox\Firefox.exe)";

// ChooseBrowserPath puts the drive before the two known paths of the chosen browser, asks for them
// in order and returns the first that exists, or nothing. In the row "drive D" the file on C is
// never asked for: d1 is missing, d2 is there and is chosen. An empty drive is not treated apart;
// the paths then begin with the colon and match no file.
TEST(ChooseBrowserPath, KnownCandidatesFromTheTop) {
  struct Case {
    const char* name;
    Browser browser;
    Text drive;
    std::set<Text> existing;
    std::optional<Text> chosen;
    // The exact sequence of questions, so a hit at the first path must end the search before the
    // second is asked for.
    std::vector<Text> asked;
  };
  const Text c1 = Text("C") + kChrome1, c2 = Text("C") + kChrome2;
  const Text f1 = Text("C") + kFirefox1, f2 = Text("C") + kFirefox2;
  const Text d1 = Text("D") + kChrome1, d2 = Text("D") + kChrome2;
  const Case cases[] = {
      {"chrome, both present", Browser::Chrome, "C", {c1, c2}, c1, {c1}},
      {"chrome, only try 2", Browser::Chrome, "C", {c2}, c2, {c1, c2}},
      {"chrome, neither", Browser::Chrome, "C", {}, std::nullopt, {c1, c2}},
      {"chrome, the other browser's files do not count", Browser::Chrome, "C", {f1, f2}, std::nullopt, {c1, c2}},
      {"firefox, both present", Browser::Firefox, "C", {f1, f2}, f1, {f1}},
      {"firefox, only try 2", Browser::Firefox, "C", {f2}, f2, {f1, f2}},
      {"firefox, neither", Browser::Firefox, "C", {c1}, std::nullopt, {f1, f2}},
      {"drive D", Browser::Chrome, "D", {c1, d2}, d2, {d1, d2}},
      {"letter case of the path counts", Browser::Firefox, "C", {Text("C") + R"(:\Program Files\Mozilla Firefox\firefox.exe)"},
       std::nullopt, {f1, f2}},
      {"empty drive, chrome", Browser::Chrome, "", {c1}, std::nullopt, {kChrome1, kChrome2}},
      {"empty drive, firefox", Browser::Firefox, "", {f1}, std::nullopt, {kFirefox1, kFirefox2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> asked;
    // Records the path before answering, so misses are listed as well as hits. The set compares
    // exact text, which is why a firefox.exe in small letters does not satisfy a question for
    // Firefox.exe.
    const auto exists = [&](const Text& path) {
      asked.push_back(path);
      return c.existing.count(path) != 0;
    };
    EXPECT_EQ(ChooseBrowserPath(c.browser, c.drive, exists), c.chosen);
    EXPECT_EQ(asked, c.asked);
  }
}

// The search path is cut at semicolons, blanks and quotes around a piece are taken off, and empty
// pieces are dropped. A folder stays only if it starts with a drive, a colon and a slash of either
// kind, or with two backslashes. A closing backslash is kept, as in D:\y\. Order matters because
// the first folder holding the program wins later.
TEST(FullPathFolders, OnlyFullPathsInTheirOrder) {
  const std::pair<Text, std::vector<Text>> cases[] = {
      {"C:\\windows\\system32;C:\\windows", {"C:\\windows\\system32", "C:\\windows"}},
      {"", {}},
      {";;C:\\a;", {"C:\\a"}},
      {"\"C:\\Program Files\\x\";  D:\\y\\ ", {"C:\\Program Files\\x", "D:\\y\\"}},
      {"\\\\server\\share\\bin;d:/tools", {"\\\\server\\share\\bin", "d:/tools"}},
      // Relative folders and a drive's current folder lead to the current folder.
      {".;bin;..\\x;C:;C:bin;\\rooted;\"\"", {}},
  };
  for (const auto& [path, folders] : cases) EXPECT_EQ(FullPathFolders(path), folders) << path;
}

// A per-user Chrome, one installed elsewhere by the machine's installer, one
// on the search path; never one in the launcher's own folder nor in the
// current one, however their names are written.
TEST(FindRegisteredChrome, RegisteredThenSearchPathNeverTheLaunchersNorTheCurrentFolder) {
  const Text own = "C:\\Apps\\Launcher", current = "C:\\Users\\ali";
  const Text user = "C:\\Users\\ali\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";
  const Text machine = "E:\\Google\\Chrome\\Application\\chrome.exe";
  const Text inTools = "C:\\Tools\\chrome.exe";
  const Text beside = own + "\\chrome.exe", here = current + "\\chrome.exe";
  // Other spellings of the two folders, as the disk knows them.
  const std::map<Text, Text> aliases = {
      {"C:\\APPS\\LAUNCH~1", own}, {"M:\\Launcher", own}, {"\\\\?\\C:\\Apps\\Launcher", own},
      {"c:\\users\\ali\\", current}, {"\\\\server\\share\\ali", current}};
  // The three sources are used in the order of their fields: the user's registration, the
  // machine's, then the search path folders. A source that gives no acceptable file passes the
  // search on to the next.
  struct Case {
    const char* name;
    Text userValue, machineValue, searchPath;
    std::set<Text> existing;
    std::optional<Text> found;
    std::map<Text, Text> liesIn = {};  // links: a file and the folder it really lies in
  };
  const Case cases[] = {
      {"the user's registration first", user, machine, "C:\\Tools", {user, machine, inTools}, user},
      {"quoted, as some installers write it", "\"" + user + "\"", "", "", {user}, user},
      {"a stale registration is passed over", user, machine, "", {machine}, machine},
      {"the machine's registration", "", machine, "C:\\Tools", {machine, inTools}, machine},
      {"a relative registration is never looked for", "chrome.exe", "", "", {"chrome.exe"}, std::nullopt},
      {"then the search path", "", "", "C:\\windows;C:\\Tools\\", {inTools}, inTools},
      {"not the launcher's folder on the search path", "", "", own + "\\;.;C:\\Tools", {beside, inTools}, inTools},
      {"nor a relative folder of it", "", "", ".;Launcher", {beside, "chrome.exe", ".\\chrome.exe"}, std::nullopt},
      {"nor the launcher's folder by its short name", "", "", "C:\\APPS\\LAUNCH~1;C:\\Tools",
       {"C:\\APPS\\LAUNCH~1\\chrome.exe", inTools}, inTools},
      {"nor through another drive letter", "", "", "M:\\Launcher", {"M:\\Launcher\\chrome.exe"}, std::nullopt},
      {"nor the current folder", "", "", current + ";C:\\Tools", {here, inTools}, inTools},
      {"nor the current folder by another name", "", "", "\\\\server\\share\\ali;C:\\Tools",
       {"\\\\server\\share\\ali\\chrome.exe", inTools}, inTools},
      {"nor a registration in the launcher's folder", beside, "", "C:\\Tools", {beside, inTools}, inTools},
      {"nor one naming it otherwise", "\\\\?\\C:\\Apps\\Launcher\\chrome.exe", machine, "",
       {"\\\\?\\C:\\Apps\\Launcher\\chrome.exe", machine}, machine},
      {"nor one in the current folder", "c:\\users\\ali\\\\chrome.exe", "", "C:\\Tools",
       {"c:\\users\\ali\\\\chrome.exe", inTools}, inTools},
      {"nor a link elsewhere that leads into the launcher's folder", "", "", "C:\\Tools", {inTools}, std::nullopt,
       {{inTools, own}}},
      {"a link in the launcher's folder is passed over too", "", "", own + ";C:\\Tools", {beside, inTools}, inTools,
       {{beside, "C:\\Program Files\\Google\\Chrome\\Application"}}},
      {"nothing anywhere", "", "", "C:\\windows", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.shell.userAppPath = c.userValue;
    w.shell.machineAppPath = c.machineValue;
    w.shell.searchPath = c.searchPath;
    for (const Text& path : c.existing) w.disk.files[path] = "";
    // The aliases let the disk say that two differently written folders are the same one. A
    // comparison of path texts alone would let the short name, the other drive letter and the
    // share through.
    w.disk.sameFolderAs = aliases;
    w.disk.liesIn = c.liesIn;
    w.disk.currentFolder = current;
    EXPECT_EQ(FindRegisteredChrome(w.shell, w.disk, own), c.found);
  }
}

// Where the launcher's or the current folder cannot be known, no folder can
// be told apart from it: no Chrome is taken. A search path folder that
// cannot be opened is passed over.
TEST(FindRegisteredChrome, NothingIsTakenWhereAFolderCannotBeKnown) {
  const Text inTools = "C:\\Tools\\chrome.exe", inBin = "D:\\bin\\chrome.exe";
  struct Case {
    const char* name;
    std::set<Text> unopenable;
    bool currentKnown;
    std::optional<Text> found;
  };
  // In the last row C:\Tools drops out twice, as the folder of the user's registration and as the
  // first search path folder, so the search ends at D:\bin. In the two rows before it the unknown
  // folder is one to be kept away from, and nothing is taken at all.
  const Case cases[] = {
      {"both known", {}, true, inTools},
      {"the launcher's folder cannot be opened", {"C:\\Apps\\Launcher"}, true, std::nullopt},
      {"the current folder cannot be opened", {}, false, std::nullopt},
      {"a search path folder that cannot be opened", {"C:\\Tools"}, true, inBin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.shell.userAppPath = inTools;
    w.shell.searchPath = "C:\\Tools;D:\\bin";
    // Both programs exist in every row, so an empty result can only come from the folder checks.
    w.disk.files[inTools] = w.disk.files[inBin] = "";
    w.disk.unopenable = c.unopenable;
    if (!c.currentKnown) w.disk.currentFolder = std::nullopt;
    EXPECT_EQ(FindRegisteredChrome(w.shell, w.disk, "C:\\Apps\\Launcher"), c.found);
  }
}

TEST(LaunchBrowser, AChromeAtNeitherKnownPathStartsInAppModeByItsFullPath) {
  const Text user = "C:\\Users\\ali\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";
  World w;
  w.AfterHandshake();
  w.state.ProgramDir = "C:\\Apps\\Launcher";
  w.shell.userAppPath = user;
  w.disk.files[user] = "";
  // A second Chrome beside the launcher, which must not be the one started.
  w.disk.files["C:\\Apps\\Launcher\\chrome.exe"] = "";
  w.presenter.LaunchBrowser();
  // The user's registration already gives a usable file, so the machine's is not asked for.
  EXPECT_EQ(w.shell.appPathsAsked, (std::vector<std::string>{"user chrome.exe"}));
  // Stops the test here if nothing was started, since the next lines read the first call.
  ASSERT_EQ(w.shell.calls.size(), 1u);
  EXPECT_EQ(w.shell.calls[0].file, user);
  EXPECT_EQ(w.shell.calls[0].parameters.rfind(" --app=", 0), 0u);
  EXPECT_TRUE(w.app.Terminated());
}

// Only the first character of the system folder is kept, without its colon, which is the form
// ChooseBrowserPath expects. An empty folder gives an empty drive.
TEST(SystemDrive, FirstCharacterOfTheSystemFolder) {
  const std::pair<Text, Text> cases[] = {
      {"C:\\windows\\system32", "C"}, {"D:\\WINDOWS\\system32", "D"}, {"", ""}};
  for (const auto& [folder, drive] : cases) {
    World w;
    w.AfterHandshake();
    // A value no row expects, so the check fails if the drive is left as it was, also for the
    // empty folder.
    w.state.SystemDrive = "X";
    w.shell.systemDirectory = folder;
    FindSystemDrive(w.ctx);
    EXPECT_EQ(w.state.SystemDrive, drive) << folder;
  }
}

// LaunchArgs is written in every row, even when no browser is chosen or found, while BrowserPath
// changes only when a program was found and otherwise keeps "old". A missing browser gives a
// message and leaves the application running. The journal holds events in order, so the start must
// come before the termination.
TEST(LaunchBrowser, StartsTheChoiceOrReportsAMissingFirefox) {
  // The blank in the session forces the quotes that the expected arguments carry.
  const Text portal = "http://portal.test/Services/Oturum.aspx?Session=S 1";
  struct Case {
    const char* name;
    bool chrome, mozilla;
    std::set<Text> existing;
    std::vector<std::string> journal;
    Text browserPath, launchArgs;
  };
  const Text f2 = Text("D") + kFirefox2, c1 = Text("D") + kChrome1;
  const Case cases[] = {
      {"chrome found", true, false, {c1}, {"shell 1234 [" + c1 + "] [ --app=\"" + portal + "\"]", "terminate"},
       c1, " --app=\"" + portal + "\""},
      {"chrome found nowhere: said so, never the bare word", true, false, {f2},
       {"message " + Cp1254FromUtf8(u8"Google Chrome Tarayıcısına Ulaşılamadı.!")}, "old", " --app=\"" + portal + "\""},
      {"firefox found at try 2", false, true, {f2},
       {"shell 1234 [" + f2 + "] [ -new-window \"" + portal + "\"]", "terminate"}, f2,
       " -new-window \"" + portal + "\""},
      {"firefox not found", false, true, {c1},
       {"message " + Cp1254FromUtf8(u8"Mozilla Firefox Tarayıcısına Ulaşılamadı.!")}, "old", " -new-window \"" + portal + "\""},
      {"no choice: nothing", false, false, {f2, c1}, {}, "old", " --app=\"" + portal + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterHandshake();
    w.state.SystemDrive = "D";
    w.state.SignInValue = "S 1";
    w.state.BrowserPath = "old";
    // Kept for comparison: the launch needs the web base in plain form, but must not write that
    // form back into the state.
    const Text webBase = w.state.WebBase;
    w.view.chrome = c.chrome;
    w.view.mozilla = c.mozilla;
    for (const Text& path : c.existing) w.disk.files[path] = "";
    w.presenter.LaunchBrowser();
    EXPECT_EQ(w.journal, c.journal);
    EXPECT_EQ(w.state.BrowserPath, c.browserPath);
    EXPECT_EQ(w.state.LaunchArgs, c.launchArgs);
    EXPECT_EQ(w.state.WebBase, webBase) << "the web base stays scrambled";
  }
}

TEST(LaunchBrowser, AnAddressThatCannotBeHandedOverWholeIsNotLaunched) {
  const Text chrome = Text("C") + kChrome2;
  // The shell writes the program in double quotes and a blank before the
  // parameters; Windows takes 32767 characters with the closing zero.
  const std::size_t room = 32767 - (chrome.size() + 3 + 1) - Text(" --app=").size();
  // The session gets what room leaves after these 38 characters. The program path has 53
  // characters, its two quotes, the blank and the closing zero take 4, and " --app=" takes 7, so
  // room is 32767 - 57 - 7 = 32703. The longest session is therefore 32665 characters; one more is
  // refused. The filler has no blank, so no quotes are added to the address.
  const Text fixed = "http://p/Services/Oturum.aspx?Session=";
  struct Case {
    const char* name;
    Text plainWebBase, session;
    bool launched;
  };
  // The texts with a zero byte are built with an explicit length, because a plain literal would
  // end at the zero and the row would test an ordinary address.
  const Case cases[] = {
      {"a zero byte in the web base", Text("http://p\0/x", 12), "S-1", false},
      {"a zero byte in the session", "http://p", Text("S\0-1", 4), false},
      {"longest that fits", "http://p", Text(room - fixed.size(), 'k'), true},
      {"one character longer", "http://p", Text(room - fixed.size() + 1, 'k'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.AfterHandshake();
    w.disk.files[chrome] = "";
    // The state holds the web base scrambled, so the row's plain text is scrambled with the key
    // the fakes use before the launch reads it.
    w.state.WebBase = ScrambleText(c.plainWebBase, fakes::kKey);
    w.state.SignInValue = c.session;
    w.presenter.LaunchBrowser();
    // The outcome is whole either way: one start, one termination and no message, or no start, no
    // termination and exactly one message.
    EXPECT_EQ(w.shell.calls.size(), c.launched ? 1u : 0u);
    EXPECT_EQ(w.app.terminations, c.launched ? 1 : 0);
    EXPECT_EQ(w.messages.Shown(),
              c.launched ? std::vector<Text>{} : std::vector<Text>{Cp1254FromUtf8(u8"Portal Adresi Tarayıcıya Aktarılamadı.!")});
  }
}

}  // namespace
