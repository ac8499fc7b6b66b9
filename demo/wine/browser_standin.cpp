// Stands in for Chrome and Firefox in the demo's Wine prefix: hands the portal
// address it was started with to the host's browser. It writes one request
// file into the spool folder named by "spool.txt" beside it; the demo script
// watches that folder and starts the host's browser.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/wine/ToolJson.h"

namespace {

std::wstring ModuleFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring ModuleName() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return path.substr(path.find_last_of(L'\\') + 1);
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (ok()) CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// The spool folder's path, one line of UTF-8 in spool.txt beside the program.
std::wstring SpoolFolder() {
  File file(CreateFileW((ModuleFolder() + L"\\spool.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, 0, nullptr));
  if (!file.ok()) return L"";
  std::string text(4096, '\0');
  DWORD read = 0;
  if (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return L"";
  text.resize(read);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return Wide(text);
}

// Chrome gets "--app=<address>"; otherwise the last argument that is not an
// option is the address.
std::wstring AddressOf(const std::vector<std::wstring>& args) {
  const std::wstring app = L"--app=";
  for (const auto& a : args) {
    if (a.compare(0, app.size(), app) == 0) return a.substr(app.size());
  }
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (!it->empty() && (*it)[0] != L'-') return *it;
  }
  return L"";
}

bool WriteRequest(const std::wstring& folder, const std::string& content) {
  wchar_t name[64];
  wsprintfW(name, L"\\%lu-%lu", GetCurrentProcessId(), GetTickCount());
  const std::wstring partial = folder + name + L".part";
  const std::wstring done = folder + name + L".json";
  {
    File file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (!file.ok()) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
        written != content.size()) {
      return false;
    }
  }
  // The watcher only reads whole requests: it looks for *.json alone.
  return MoveFileExW(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i]);
  if (argv) LocalFree(argv);

  const std::wstring address = AddressOf(args);
  std::string content = "{\"browser\": " + Json(ModuleName()) +
                        ", \"address\": " + Json(address) + ", \"args\": [";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) content += ", ";
    content += Json(args[i]);
  }
  content += "]}\n";

  const std::wstring folder = SpoolFolder();
  if (folder.empty() || !WriteRequest(folder, content)) {
    const std::wstring text = L"Tarayıcı açılamadı: demo betiği çalışmıyor.\n\nAdres: " + address;
    MessageBoxW(nullptr, text.c_str(), ModuleName().c_str(), MB_OK | MB_ICONWARNING);
    return 1;
  }
  return 0;
}
