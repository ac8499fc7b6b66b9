#include "local/DataPaths.h"

Text FolderOf(const Text& path) {
  const std::size_t last = path.find_last_of("\\:");
  if (last == Text::npos) return {};
  std::size_t end = last + 1;
  // "C:\x.exe" keeps "C:\"; "\\host\share\x.exe" drops the final separator.
  if (path[last] == '\\' && last > 0 && path[last - 1] != '\\' && path[last - 1] != ':') --end;
  return path.substr(0, end);
}

DataPaths DataPathsFor(const Text& programFile, const Text& firmCode) {
  DataPaths p;
  p.ProgramDir = FolderOf(programFile);
  const std::size_t first = p.ProgramDir.find('\\');
  p.DriveRoot = first == Text::npos ? Text() : p.ProgramDir.substr(0, first + 1);
  // For C:\ this doubles the separator (C:\\ToviraB2B), which Windows reads
  // as the single one.
  p.ProductFolder = p.DriveRoot + "\\ToviraB2B";
  p.DataDir = p.ProductFolder + "\\" + firmCode;
  return p;
}

Text UpdateBatchFile(const Text& dataDir) { return dataDir + "\\Guncelle.bat"; }
Text RememberMeFile(const Text& dataDir) { return dataDir + "\\tovirab2b"; }
