// Checks the browser's parameters text against the real shell: for every
// address of the table, starts a copy of recorder.exe through ShellExecute
// with the LaunchArgs that the launch builds, and compares the arguments that
// CommandLineToArgvW gave the recorder with the ones the browser must get.
// Usage: launch_args_check.exe <recorder.exe> <work folder>
// Prints one line per case ("ok ..." or "FAIL ...") and "done <failures>".
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backoffice/BrowserLaunch.h"

namespace {

// wchar_t is 16 bits on Windows, so each UTF-16 unit is copied over unchanged, surrogates
// included.
std::wstring Wide(const Text& cp1254) {
  const std::u16string u = Cp1254ToUtf16(cp1254);
  return std::wstring(u.begin(), u.end());
}

std::wstring FromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A file that can't be opened reads as empty text, which RecordedArgs turns into an empty list, so
// the case shows up as a mismatch.
std::string ReadAll(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string data;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) data.append(buffer, got);
  CloseHandle(file);
  return data;
}

// The strings of the recorder's "argv" array (the escapes of ToolJson.h:
// \" \\ \n \r \t \u00XX).
std::vector<std::wstring> RecordedArgs(const std::string& json) {
  std::vector<std::wstring> args;
  size_t at = json.find("\"argv\"");
  if (at == std::string::npos) return args;
  at = json.find('[', at);
  while (at != std::string::npos && at < json.size()) {
    // at stands on the opening bracket or on the closing quote of the string before, so the search
    // starts one past it and skips the comma. A bracket inside a string can't end the array,
    // because the loop below consumes the whole string.
    const size_t open = json.find_first_of("\"]", at + 1);
    if (open == std::string::npos || json[open] == ']') break;
    std::string value;
    size_t i = open + 1;
    for (; i < json.size() && json[i] != '"'; ++i) {
      if (json[i] == '\\' && i + 1 < json.size()) {
        ++i;
        if (json[i] == 'u' && i + 4 < json.size()) {
          value += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16));
          i += 4;
        } else if (json[i] == 'n' || json[i] == 'r' || json[i] == 't') {
          value += json[i] == 'n' ? '\n' : json[i] == 'r' ? '\r' : '\t';
        } else {
          value += json[i];
        }
      } else {
        value += json[i];
      }
    }
    // Decoded only once the string is complete, since one character may span several UTF-8 bytes.
    args.push_back(FromUtf8(value));
    at = i;
  }
  return args;
}

// The angle brackets make empty arguments and blanks at the edges visible in a FAIL line.
std::string Shown(const std::vector<std::wstring>& args) {
  std::string out = "[";
  for (const auto& a : args) out += "<" + ToUtf8(a) + ">";
  return out + "]";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: launch_args_check.exe <recorder.exe> <work folder>\n");
    return 2;
  }
  // The blank in the folder name puts a program path with a space through the launch as well.
  const std::wstring folder = std::wstring(argv[2]) + L"\\browser folder";
  CreateDirectoryW(argv[2], nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring browser = folder + L"\\chrome.exe";
  if (!CopyFileW(argv[1], browser.c_str(), FALSE)) {
    std::printf("FAIL cannot copy the recorder (%lu)\n", GetLastError());
    return 1;
  }
  // The recorder's output is looked for next to the copy, under the copy's full name plus .json.
  const std::wstring record = browser + L".json";

  const Text base = "http://portal.test/Services/Oturum.aspx?Session=";
  // Backslashes matter to the parser only before a quote: if an address ending in one backslash
  // were just wrapped in quotes, that backslash would turn the closing quote into a literal one.
  const Text addresses[] = {
      base + "S-1",
      base + "a b",
      base + "a\tb",
      base + "a\"b",
      base + "\"",
      base + "a\\\"b",
      base + "a\\\\\"b",
      base + "a\\b c",
      base + "a b\\",
      base + "a b\\\\\\",
      base + "a\\",
      base + "  lead and trail  ",
      base + "%20&x=1",
      base + Cp1254FromUtf8(u8"Şİğüı ç"),
      "/Services/?Session=",
      "/Services/ ?Session=\\",
  };

  int failures = 0;
  int index = 0;
  for (const Text& address : addresses) {
    for (Browser kind : {Browser::Chrome, Browser::Firefox}) {
      // Counts address and browser pairs from 1, so odd numbers are Chrome and even ones Firefox;
      // case 5 is the third address, the one with a tab, in Chrome.
      ++index;
      const Text args = BuildLaunchArgs(kind, address);
      const std::vector<std::wstring> expected =
          kind == Browser::Chrome ? std::vector<std::wstring>{L"--app=" + Wide(address)}
                                  : std::vector<std::wstring>{L"-new-window", Wide(address)};
      // Without this, a launch that records nothing would be compared with the arguments of the
      // case before.
      DeleteFileW(record.c_str());

      // The launcher's own call is ShellExecute; the Ex form is the same
      // shell path and also hands back the process to wait for.
      const std::wstring params = Wide(args);
      SHELLEXECUTEINFOW info = {};
      info.cbSize = sizeof(info);
      // NOCLOSEPROCESS makes the shell fill hProcess, which the wait below needs and this code
      // must close. NOASYNC keeps the call from returning before the launch work is finished.
      info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
      info.lpVerb = L"open";
      info.lpFile = browser.c_str();
      info.lpParameters = params.c_str();
      info.nShow = SW_SHOW;
      // The call can succeed without handing back a process; there is nothing to wait for then, so
      // that counts as a failure too.
      if (!ShellExecuteExW(&info) || !info.hProcess) {
        std::printf("FAIL %d: ShellExecute failed (%lu)\n", index, GetLastError());
        ++failures;
        continue;
      }
      // The record is read after the recorder has exited, or after 30 seconds at the latest.
      WaitForSingleObject(info.hProcess, 30000);
      CloseHandle(info.hProcess);

      std::vector<std::wstring> got = RecordedArgs(ReadAll(record));
      // Erasing from an empty list would be undefined, and the list is empty when no record was
      // found.
      if (!got.empty()) got.erase(got.begin());  // the program's own path
      if (got == expected) {
        std::printf("ok %d %s\n", index, ToUtf8(params).c_str());
      } else {
        ++failures;
        std::printf("FAIL %d params <%s> expected %s got %s\n", index, ToUtf8(params).c_str(),
                    Shown(expected).c_str(), Shown(got).c_str());
      }
    }
  }
  std::printf("done %d\n", failures);
  return failures == 0 ? 0 : 1;
}
