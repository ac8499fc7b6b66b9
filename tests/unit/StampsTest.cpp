#include <gtest/gtest.h>

#include "update/Stamps.h"

namespace {

struct VersionCase {
  const char* name;
  Text stamp;
  std::optional<StampVersion> version;
};

class StampVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(StampVersions, AreThePackagesVersion) { EXPECT_EQ(VersionOfStamp(GetParam().stamp), GetParam().version); }

// The forms and limits of the package build (packaging/make_msi.py).
INSTANTIATE_TEST_SUITE_P(
    Stamps, StampVersions,
    testing::Values(VersionCase{"date", "20160401", StampVersion{16, 4, 1}},
                    VersionCase{"first_year", "20000101", StampVersion{0, 1, 1}},
                    VersionCase{"last_year", "22551231", StampVersion{255, 12, 31}},
                    VersionCase{"year_too_late", "22560101", std::nullopt},
                    VersionCase{"year_too_early", "19991231", std::nullopt},
                    VersionCase{"month_13", "20161301", std::nullopt},
                    VersionCase{"day_0", "20160400", std::nullopt},
                    VersionCase{"dotted", "7.2", StampVersion{7, 2, 0}},
                    VersionCase{"three_numbers", "1.2.65535", StampVersion{1, 2, 65535}},
                    VersionCase{"fourth_zero", "1.2.3.0", StampVersion{1, 2, 3}},
                    VersionCase{"fourth_not_compared", "1.2.3.4", std::nullopt},
                    VersionCase{"major_too_big", "256.0", std::nullopt},
                    VersionCase{"build_too_big", "1.2.65536", std::nullopt},
                    VersionCase{"hyphens", "2016-04-01", std::nullopt},
                    VersionCase{"word", "beta", std::nullopt},
                    VersionCase{"empty", "", std::nullopt},
                    VersionCase{"empty_field", "1..2", std::nullopt},
                    VersionCase{"trailing_dot", "1.2.", std::nullopt},
                    VersionCase{"space", "20160401 ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackageVersion, IsReadAsWindowsInstallerReadsIt) {
  EXPECT_EQ(ReadPackageVersion("16.4.1"), (StampVersion{16, 4, 1}));
  EXPECT_EQ(ReadPackageVersion("16.04.001"), (StampVersion{16, 4, 1}));
  EXPECT_EQ(ReadPackageVersion("16.4.1.9"), (StampVersion{16, 4, 1})) << "the fourth field is not compared";
  EXPECT_EQ(ReadPackageVersion("16"), (StampVersion{16, 0, 0}));
  EXPECT_FALSE(ReadPackageVersion(""));
  EXPECT_FALSE(ReadPackageVersion("16.4.1-rc"));
  EXPECT_EQ(VersionText(StampVersion{16, 4, 1}), "16.4.1");
}

struct OrderCase {
  Text candidate, installed;
  bool older;
};

TEST(IsOlderStamp, OrdersByThePackagesVersion) {
  for (const OrderCase& c : {OrderCase{"20150101", "20160331", true}, OrderCase{"20160330", "20160331", true},
                             OrderCase{"20160331", "20160331", false}, OrderCase{"20160401", "20160331", false},
                             OrderCase{"20161231", "20170101", true},
                             // A dotted stamp orders with the dates by the same versions (16.3.31).
                             OrderCase{"16.3.30", "20160331", true}, OrderCase{"17.0", "20160331", false},
                             // Without an order neither is older: a launcher without a version
                             // resource can still be brought up to date.
                             OrderCase{"20150101", "", false}, OrderCase{"beta", "20160331", false},
                             OrderCase{"20150101", "beta", false}})
    EXPECT_EQ(IsOlderStamp(c.candidate, c.installed), c.older) << c.candidate << " over " << c.installed;
}

}  // namespace
