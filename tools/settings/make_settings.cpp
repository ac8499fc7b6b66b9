// The configure step's settings tool: reads the build's settings file and
// writes the settings record's source, the launcher's version and logo
// resources and the updater's version resource.
//   make_settings <settings.ini> <Settings.cpp> <Version.rc> <Logo.rc> <UpdaterVersion.rc>
// A file that cannot be used: exit 1 and "<key>: <reason>" on standard
// error. On standard output: one "warning: <key>: <what>" line for each
// warning, and "depends: <path>" for the logo file, which the build reads.
// An output file whose content would not change is left alone.
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/settings/SettingsFile.h"

namespace {

bool ReadWhole(const char* path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteIfDifferent(const char* path, const std::string& content) {
  std::string before;
  if (ReadWhole(path, before) && before == content) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: make_settings <settings.ini> <Settings.cpp> <Version.rc> <Logo.rc> <UpdaterVersion.rc>\n";
    return 2;
  }
  std::string file;
  if (!ReadWhole(argv[1], file)) {
    std::cerr << "[Degerler]: the file cannot be read\n";
    return 1;
  }
  SettingsError error;
  const std::optional<BuildSettings> settings = ReadSettings(file, error);
  if (!settings) {
    std::cerr << error.Message() << "\n";
    return 1;
  }
  const std::optional<std::string> logo = LogoPath(*settings, argv[1], error);
  if (!logo) {
    std::cerr << error.Message() << "\n";
    return 1;
  }
  for (const std::string& warning : settings->warnings) std::cout << "warning: " << warning << "\n";
  if (!logo->empty()) std::cout << "depends: " << *logo << "\n";
  // The firm code, from which the build derives the package's UpgradeCode.
  std::cout << "firm: " << Cp1254ToUtf8((*settings)["FirmCode"]) << "\n";
  if (!WriteIfDifferent(argv[2], SettingsSource(*settings)) || !WriteIfDifferent(argv[3], VersionResource(*settings)) ||
      !WriteIfDifferent(argv[4], LogoResource(*settings, *logo)) ||
      !WriteIfDifferent(argv[5], VersionResource(*settings, kUpdaterNames))) {
    std::cerr << "[Degerler]: the generated sources cannot be written\n";
    return 1;
  }
  return 0;
}
