#include <gtest/gtest.h>

#include "doubles/Fakes.h"
#include "update/UpdateReport.h"

namespace {

UpdateReport Sample() {
  UpdateReport report;
  report.firmCode = "Brevanis";
  report.facts = {"20160331", "20160401", "20160401", UpdateRoad::Exe};
  report.end = UpdateEnd::Done;
  report.seconds = 12;
  return report;
}

const Text kSampleQuery = "firm=Brevanis&from=20160331&to=20160401&published=20160401&road=exe&code=0&seconds=12";

struct AddressCase {
  const char* name;
  Text url;
  Text expected;  // "" for no report
};

class ReportAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ReportAddress, IsTheAddressWithTheValuesAfterIt) {
  EXPECT_EQ(UpdateReportAddress(GetParam().url, Sample()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReportAddress,
    testing::Values(
        AddressCase{"NoQuery", "https://config.firm.example/Rapor", "https://config.firm.example/Rapor?" + kSampleQuery},
        AddressCase{"EndsInQuestionMark", "https://c.example/Rapor.aspx?", "https://c.example/Rapor.aspx?" + kSampleQuery},
        AddressCase{"QueryAlready", "https://c.example/R?k=1", "https://c.example/R?k=1&" + kSampleQuery},
        AddressCase{"QueryEndsInAmpersand", "https://c.example/R?k=1&", "https://c.example/R?k=1&" + kSampleQuery},
        AddressCase{"LoopbackHttp", "http://127.0.0.1:18080/R", "http://127.0.0.1:18080/R?" + kSampleQuery},
        AddressCase{"Off", "", ""},
        AddressCase{"PlainHttpElsewhere", "http://config.firm.example/R", ""},
        AddressCase{"NotHttp", "ftp://config.firm.example/R", ""}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(ReportAddress, EncodesEveryValueAsUtf8AndCutsLongOnes) {
  UpdateReport report = Sample();
  report.firmCode = Cp1254FromUtf8(u8"Çağlar Yapı&Co=1");
  report.facts.published = Text(200, '9');
  report.facts.before = "2016 03\r\n";
  report.facts.road = UpdateRoad::Unknown;
  report.end = UpdateEnd::WrongHash;
  const Text address = UpdateReportAddress("https://c.example/R", report);
  EXPECT_EQ(address, "https://c.example/R?firm=%C3%87a%C4%9Flar%20Yap%C4%B1%26Co%3D1&from=2016%2003%0D%0A"
                     "&to=20160401&published=" + Text(kMaxReportValue, '9') + "&road=&code=22&seconds=12");
}

TEST(SendReport, OneGetAndAFailureIsDropped) {
  fakes::ScriptedService service;
  service.answers["https://c.example/R"] = fakes::Answer::Failure();
  EXPECT_NO_THROW(SendUpdateReport(service, "https://c.example/R?firm=x"));
  EXPECT_EQ(service.calls, std::vector<Text>{"https://c.example/R?firm=x"});
  SendUpdateReport(service, "");
  EXPECT_EQ(service.calls.size(), 1u);
}

}  // namespace
