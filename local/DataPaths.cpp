#include "local/DataPaths.h"

Text FolderOf(const Text& path) {
  const std::size_t last = path.find_last_of("\\:");
  if (last == Text::npos) return {};
  std::size_t end = last + 1;
  // "C:\x.exe" keeps "C:\"; "\\host\share\x.exe" drops the final separator.
  if (path[last] == '\\' && last > 0 && path[last - 1] != '\\' && path[last - 1] != ':') --end;
  return path.substr(0, end);
}

namespace {

bool StartsWithNoCase(const Text& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The text up to and including the backslash that closes its count-th
// part after `from`; the whole text and a backslash when it has fewer.
Text UpToPart(const Text& text, std::size_t from, int count) {
  std::size_t end = from;
  for (int i = 0; i < count; ++i) {
    end = text.find('\\', end);
    if (end == Text::npos) return text + "\\";
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

Text DriveRootOf(const Text& folder) {
  // The first backslash alone would make a share's root a lone "\", and a
  // folder joined to it the path of a network host (\\ToviraB2B).
  if (StartsWithNoCase(folder, "\\\\?\\UNC\\") || StartsWithNoCase(folder, "\\\\.\\UNC\\"))
    return UpToPart(folder, 8, 2);
  if (StartsWithNoCase(folder, "\\\\?\\") || StartsWithNoCase(folder, "\\\\.\\")) return UpToPart(folder, 4, 1);
  if (StartsWithNoCase(folder, "\\\\")) return UpToPart(folder, 2, 2);
  const std::size_t first = folder.find('\\');
  return first == Text::npos ? Text() : folder.substr(0, first + 1);
}

Text JoinPath(const Text& folder, const Text& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

DataPaths DataPathsFor(const Text& programFile, const Text& firmCode) {
  DataPaths p;
  p.ProgramDir = FolderOf(programFile);
  p.DriveRoot = DriveRootOf(p.ProgramDir);
  p.ProductFolder = JoinPath(p.DriveRoot, "ToviraB2B");
  p.DataDir = JoinPath(p.ProductFolder, firmCode);
  return p;
}

Text UpdateBatchFile(const Text& dataDir) { return JoinPath(dataDir, "Guncelle.bat"); }
Text RememberMeFile(const Text& dataDir) { return JoinPath(dataDir, "tovirab2b"); }
