#pragma once
// The build's settings file (INI, section [Degerler]) read into the values
// the launcher is built with, and the sources generated from them: the
// settings record (the three addresses and the updater's access word
// scrambled only), the exe's version resource and its logo resource.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Texts.h"

// Why a settings file cannot be used: the key (or "[Degerler]" for the file
// as a whole) and the reason, in UTF-8.
struct SettingsError {
  std::string key, reason;
  std::string Message() const { return key + ": " + reason; }
};

struct BuildSettings {
  std::map<std::string, Text> values;  // by key, in Windows-1254
  std::uint16_t scrambleKey = 0;
  int httpConnectSeconds = 10, httpRequestSeconds = 30, signInSeconds = 30;
  bool acceptUnsigned = false;  // UpdateAcceptUnsigned
  std::vector<std::string> warnings;  // "<key>: <what>", in UTF-8
  const Text& operator[](const std::string& key) const { return values.at(key); }
};

// The file's bytes: UTF-8 (with or without a byte order mark) is converted to
// Windows-1254; any other file is taken as Windows-1254 bytes already; UTF-16
// is refused. Each line of the result, split at LF.
struct SettingsLine {
  Text bytes;            // a character without a Windows-1254 form stands as '?'
  std::string problem;   // what is wrong with the first such character, or ""
};
std::vector<SettingsLine> SettingsLines(const std::string& file, std::optional<SettingsError>& error);

// Reads and checks the whole file.
std::optional<BuildSettings> ReadSettings(const std::string& file, SettingsError& error);

// The four numbers of the file's version from the build stamp: a date
// YYYYMMDD gives YYYY,M,D,0; up to four dotted numbers (each at most 65535)
// are taken as they are; any other stamp gives 0,0,0,0.
std::string VersionNumbers(const Text& stamp);

// The firm's logo of the optional key LogoFile: a 32-bit bitmap with alpha
// (BMP) of 183 x 125 pixels, as the window's place for it takes it; a path
// that is not absolute is taken from the settings file's folder. Its
// absolute path (UTF-8), or "" without the key (the window then draws a mark
// with the firm code under it); nullopt when the file cannot be the logo.
std::optional<std::string> LogoPath(const BuildSettings& settings, const std::string& settingsFile,
                                    SettingsError& error);

// The generated sources.
std::string SettingsSource(const BuildSettings& settings);
// The names a program's version resource gives it; the numbers, the stamp
// and the firm code are the settings' own, the same in both programs.
struct ProgramNames {
  const char* description;  // the resource's wide literal, e.g. L"Tovira B2b"
  const char* internalName;
  const char* fileName;
};
inline constexpr ProgramNames kLauncherNames{"L\"Tovira B2b\"", "ToviraB2b", "ToviraB2b.exe"};
inline constexpr ProgramNames kUpdaterNames{"L\"Tovira B2b G\\x00fcncelleme\"", "ToviraB2bTm", "ToviraB2bTm.exe"};
std::string VersionResource(const BuildSettings& settings, const ProgramNames& names = kLauncherNames);
// The firm code for the drawn mark, and the logo's bytes when a path is given
// (ui/PictureIds.h names both).
std::string LogoResource(const BuildSettings& settings, const std::string& logoPath);
