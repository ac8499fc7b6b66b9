// Holds the reference of the Windows command-line rules that the fuzz target
// of the launch arguments uses against the system's own CommandLineToArgvW:
// for many command lines of blanks, tabs, quotes, backslashes and letters
// (seeded, so a failure comes back), both must give the same arguments.
// Usage: argv_reference_check.exe [count]. Prints the first difference, or
// "done <lines compared>"; exits 1 on a difference.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/WindowsArgv.h"

namespace {

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 1 ? _wtoi(argv[1]) : 20000;
  std::mt19937 random(20160331);
  const char alphabet[] = {' ', '\t', '"', '"', '\\', '\\', 'a', 'b'};
  for (int n = 0; n < count; ++n) {
    std::string line = "p";
    if (random() % 4 == 0) line = "\"C:\\a b\\p.exe\"";
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) line += alphabet[random() % sizeof alphabet];

    const std::wstring wide(line.begin(), line.end());
    int got = 0;
    wchar_t** system = CommandLineToArgvW(wide.c_str(), &got);
    std::vector<std::string> theirs;
    for (int i = 0; system && i < got; ++i) theirs.push_back(Narrow(system[i]));
    LocalFree(system);
    if (theirs != fuzz::WindowsArgv(line)) {
      std::printf("FAIL [%s]:", line.c_str());
      for (const std::string& a : theirs) std::printf(" [%s]", a.c_str());
      std::printf(" but the reference gives");
      for (const std::string& a : fuzz::WindowsArgv(line)) std::printf(" [%s]", a.c_str());
      std::printf("\n");
      return 1;
    }
  }
  std::printf("done %d\n", count);
  return 0;
}
