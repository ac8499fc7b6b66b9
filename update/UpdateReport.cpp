#include "update/UpdateReport.h"

#include "platform/Http.h"
#include "update/Description.h"

namespace {

// Unreserved characters stand as they are; every other byte as %XX.
Text Encoded(const Text& value) {
  Text cut = value.substr(0, kMaxReportValue);
  const std::string utf8 = Cp1254ToUtf8(cut);
  static const char hex[] = "0123456789ABCDEF";
  Text out;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Text RoadName(UpdateRoad road) {
  switch (road) {
    case UpdateRoad::Exe: return "exe";
    case UpdateRoad::Msi: return "msi";
    case UpdateRoad::Unknown: break;
  }
  return {};
}

}  // namespace

Text UpdateReportAddress(const Text& reportUrl, const UpdateReport& report) {
  if (reportUrl.empty() || !IsAcceptedPackageAddress(reportUrl)) return {};
  Text address = reportUrl;
  const std::size_t query = address.find('?');
  if (query == Text::npos) address += '?';
  else if (query + 1 < address.size() && address.back() != '&') address += '&';
  address += "firm=" + Encoded(report.firmCode);
  address += "&from=" + Encoded(report.facts.before);
  address += "&to=" + Encoded(report.facts.after);
  address += "&published=" + Encoded(report.facts.published);
  address += "&road=" + RoadName(report.facts.road);
  address += "&code=" + DecimalText(static_cast<unsigned long long>(report.end));
  address += "&seconds=" + DecimalText(report.seconds);
  return address;
}

void SendUpdateReport(IHttpClient& http, const Text& address) noexcept {
  if (address.empty()) return;
  try {
    http.Get(address);
  } catch (...) {
    // A report that does not arrive is only missing from the firm's page.
  }
}
