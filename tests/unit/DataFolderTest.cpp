/*
 * Checks how the launcher's folders are worked out from the program's own path and then prepared
 * on disk. A table of paths goes through DataPathsFor, and JoinPath, which decides where a
 * separator goes, is tested by itself. The PrepareDataFolder tests run against a World: its fake
 * disk holds files and folders, its journal lists the disk steps in order, and its state receives
 * ProgramDir and DataDir. A fresh World is built for each program path tried, so no step or file
 * carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "local/DataFolder.h"
#include "local/DataPaths.h"
#include "tests/doubles/World.h"

namespace {

using fakes::World;

// One row of the table: a program path and the four folders expected from it. DriveRoot ends in a
// separator in each row, while the other folders do not, except the ProgramDir of a program lying
// directly in a drive's root, which is the root itself.
struct PathCase {
  const char* name;
  Text programFile;
  Text programDir, driveRoot, productFolder, dataDir;
};

// Failures name the case, not the bytes of the parameter.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class DataPathTable : public testing::TestWithParam<PathCase> {};

TEST_P(DataPathTable, FoldersFollowTheProgramsDrive) {
  const PathCase& c = GetParam();
  const DataPaths p = DataPathsFor(c.programFile, "Brevanis");
  EXPECT_EQ(p.ProgramDir, c.programDir);
  EXPECT_EQ(p.DriveRoot, c.driveRoot);
  EXPECT_EQ(p.ProductFolder, c.productFolder);
  EXPECT_EQ(p.DataDir, c.dataDir);
  // Both file names hang on DataDir alone, so each row also proves that they follow the drive.
  EXPECT_EQ(RememberMeFile(p.DataDir), c.dataDir + "\\tovirab2b");
  EXPECT_EQ(UpdateBatchFile(p.DataDir), c.dataDir + "\\Guncelle.bat");
}

// One separator between the parts, as Windows writes a path; a program on a
// share keeps its data on the share's root, never on a host called ToviraB2B.
INSTANTIATE_TEST_SUITE_P(
    Programs, DataPathTable,
    testing::Values(
        PathCase{"DriveRoot", "C:\\ToviraB2b.exe", "C:\\", "C:\\", "C:\\ToviraB2B", "C:\\ToviraB2B\\Brevanis"},
        PathCase{"AppsLauncher", "C:\\Apps\\Launcher\\ToviraB2b.exe", "C:\\Apps\\Launcher", "C:\\",
                 "C:\\ToviraB2B", "C:\\ToviraB2B\\Brevanis"},
        PathCase{"OtherDrive", "D:\\Tovira\\ToviraB2b.exe", "D:\\Tovira", "D:\\", "D:\\ToviraB2B",
                 "D:\\ToviraB2B\\Brevanis"},
        PathCase{"NetworkPath", "\\\\sunucu\\paylasim\\B2b\\ToviraB2b.exe", "\\\\sunucu\\paylasim\\B2b",
                 "\\\\sunucu\\paylasim\\", "\\\\sunucu\\paylasim\\ToviraB2B",
                 "\\\\sunucu\\paylasim\\ToviraB2B\\Brevanis"},
        PathCase{"ShareRoot", "\\\\sunucu\\paylasim\\ToviraB2b.exe", "\\\\sunucu\\paylasim", "\\\\sunucu\\paylasim\\",
                 "\\\\sunucu\\paylasim\\ToviraB2B", "\\\\sunucu\\paylasim\\ToviraB2B\\Brevanis"},
        PathCase{"ExtendedDrive", "\\\\?\\C:\\Apps\\ToviraB2b.exe", "\\\\?\\C:\\Apps", "\\\\?\\C:\\",
                 "\\\\?\\C:\\ToviraB2B", "\\\\?\\C:\\ToviraB2B\\Brevanis"},
        PathCase{"ExtendedShare", "\\\\?\\unc\\sunucu\\paylasim\\B2b\\ToviraB2b.exe", "\\\\?\\unc\\sunucu\\paylasim\\B2b",
                 "\\\\?\\unc\\sunucu\\paylasim\\", "\\\\?\\unc\\sunucu\\paylasim\\ToviraB2B",
                 "\\\\?\\unc\\sunucu\\paylasim\\ToviraB2B\\Brevanis"},
        PathCase{"TurkishLetters", Cp1254FromUtf8(u8"E:\\Programlar\\Şirket İç\\ToviraB2b.exe"),
                 Cp1254FromUtf8(u8"E:\\Programlar\\Şirket İç"), "E:\\", "E:\\ToviraB2B",
                 "E:\\ToviraB2B\\Brevanis"},
        PathCase{"TurkishShare", Cp1254FromUtf8(u8"\\\\SUNUCU\\Şirket\\ToviraB2b.exe"),
                 Cp1254FromUtf8(u8"\\\\SUNUCU\\Şirket"), Cp1254FromUtf8(u8"\\\\SUNUCU\\Şirket\\"),
                 Cp1254FromUtf8(u8"\\\\SUNUCU\\Şirket\\ToviraB2B"),
                 Cp1254FromUtf8(u8"\\\\SUNUCU\\Şirket\\ToviraB2B\\Brevanis")}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(JoinPath, OneSeparatorBetweenTheParts) {
  EXPECT_EQ(JoinPath("C:\\", "ToviraB2B"), "C:\\ToviraB2B");
  EXPECT_EQ(JoinPath("C:\\ToviraB2B", "Brevanis"), "C:\\ToviraB2B\\Brevanis");
  EXPECT_EQ(JoinPath("\\\\s\\p\\", "ToviraB2B"), "\\\\s\\p\\ToviraB2B");
  // An empty left part counts as one without a separator, so the result starts with a backslash
  // instead of being the bare name.
  EXPECT_EQ(JoinPath("", "ToviraB2B"), "\\ToviraB2B");
}

TEST(PrepareDataFolder, CreatesMissingFoldersOneLevelAtATimeThenDeletesTheBatchFile) {
  World w;
  // The two files are seeded without their folders being listed in disk.dirs, so the folder checks
  // still answer "missing" and both the creating and the deleting are seen in one run.
  w.disk.files["C:\\ToviraB2B\\Brevanis\\Guncelle.bat"] = "@echo off";
  w.disk.files["C:\\ToviraB2B\\Brevanis\\tovirab2b.new"] = "a save cut short";
  PrepareDataFolder(w.ctx);
  EXPECT_EQ(w.state.ProgramDir, "C:\\Apps\\Launcher");
  EXPECT_EQ(w.state.DataDir, "C:\\ToviraB2B\\Brevanis");
  // The parent has to be made before the child, since a folder cannot be created inside one that
  // does not exist. Comparing the whole journal also rules out extra or repeated steps.
  const std::vector<std::string> expected = {
      "exists? C:\\ToviraB2B",          "mkdir C:\\ToviraB2B",
      "exists? C:\\ToviraB2B\\Brevanis", "mkdir C:\\ToviraB2B\\Brevanis",
      "delete C:\\ToviraB2B\\Brevanis\\Guncelle.bat", "delete C:\\ToviraB2B\\Brevanis\\tovirab2b.new"};
  EXPECT_EQ(w.journal, expected);
  EXPECT_TRUE(w.disk.files.empty());
}

TEST(PrepareDataFolder, LeavesExistingFoldersAlone) {
  World w;
  w.disk.dirs = {"C:\\ToviraB2B", "C:\\ToviraB2B\\Brevanis"};
  PrepareDataFolder(w.ctx);
  // rfind with position 0 matches only at the start of the step, so npos means that the step is
  // not a mkdir. The existence checks and deletions may still appear.
  for (const std::string& step : w.journal) EXPECT_EQ(step.rfind("mkdir", 0), std::string::npos) << step;
  EXPECT_EQ(w.state.DataDir, "C:\\ToviraB2B\\Brevanis");
}

// A file named ToviraB2B in the way, or a share that cannot be written:
// nothing can be created, nothing is reported, and DataDir is set all the same.
TEST(PrepareDataFolder, IgnoresFoldersThatCannotBeCreated) {
  World w;
  w.app.programFile = "\\\\sunucu\\paylasim\\ToviraB2b.exe";
  // Both levels are refused, so the failure of the parent and that of the child are each passed
  // over.
  w.disk.refusedDirs = {"\\\\sunucu\\paylasim\\ToviraB2B", "\\\\sunucu\\paylasim\\ToviraB2B\\Brevanis"};
  EXPECT_NO_THROW(PrepareDataFolder(w.ctx));
  EXPECT_EQ(w.state.ProgramDir, "\\\\sunucu\\paylasim");
  EXPECT_EQ(w.state.DataDir, "\\\\sunucu\\paylasim\\ToviraB2B\\Brevanis");
  EXPECT_TRUE(w.disk.dirs.empty());
  EXPECT_TRUE(w.messages.Shown().empty());
  EXPECT_TRUE(w.messages.Errors().empty());
}

// Whatever the program's path, no folder the launcher reaches for is a
// network host's: every path it works with begins with its own drive or share.
TEST(PrepareDataFolder, EveryPathLiesOnTheProgramsOwnDriveOrShare) {
  // A drive root, a folder on a share and the root of a share: the places where joining could lose
  // the share or double a separator.
  for (const Text& program : {Text("C:\\ToviraB2b.exe"), Text("\\\\sunucu\\paylasim\\app\\ToviraB2b.exe"),
                              Text("\\\\sunucu\\paylasim\\ToviraB2b.exe")}) {
    SCOPED_TRACE(program);
    World w;
    w.app.programFile = program;
    PrepareDataFolder(w.ctx);
    // The expected prefix is worked out from the program path. For \\sunucu\paylasim\app it is
    // \\sunucu\paylasim\, closing separator included, so a share whose name merely starts the same
    // way would not match.
    const Text root = DriveRootOf(FolderOf(program));
    for (const std::string& step : w.journal) {
      // A journal step is a verb, one space and a path. Cutting at the first space keeps later
      // spaces as part of the path.
      const Text path = step.substr(step.find(' ') + 1);
      EXPECT_EQ(path.rfind(root, 0), 0u) << step;
      // The search starts at index 1 to pass over the two backslashes that open a share path; from
      // there on, a pair can only be a joining mistake.
      EXPECT_EQ(path.find("\\\\", 1), Text::npos) << step << ": a doubled separator";
    }
  }
}

}  // namespace
