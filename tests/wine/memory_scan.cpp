// Looks through another process's memory for texts, as someone who can read
// it would: memory_scan <pid>, the texts on standard input in UTF-8, one a
// line. Every committed, readable region is read (ReadProcessMemory); each
// text is looked for in UTF-16 and in the Windows-1254 code page. Prints
// JSON, one entry a text in input order, without the texts themselves:
//   [{"utf16": [{"at": "0x...", "region": "0x...", "type": "private"}, ...], "cp1254": [...]}, ...]
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolJson.h"

namespace {

std::string Hex(ULONG_PTR v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\"0x%lx\"", static_cast<unsigned long>(v));
  return buf;
}

const char* TypeName(DWORD type) {
  switch (type) {
    case MEM_IMAGE: return "image";
    case MEM_MAPPED: return "mapped";
    default: return "private";
  }
}

std::string ToCp1254(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(1254, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(1254, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

struct Needle {
  std::string utf16, cp1254;  // the bytes looked for
  std::vector<std::string> hits16, hits8;
};

struct Region {
  ULONG_PTR base;
  DWORD type;
  std::vector<char> bytes;
};

void Find(const Region& region, const std::string& pattern, std::vector<std::string>& hits) {
  if (pattern.empty()) return;
  auto from = region.bytes.begin();
  for (;;) {
    from = std::search(from, region.bytes.end(), pattern.begin(), pattern.end());
    if (from == region.bytes.end()) return;
    const ULONG_PTR at = region.base + static_cast<ULONG_PTR>(from - region.bytes.begin());
    hits.push_back("{\"at\":" + Hex(at) + ",\"region\":" + Hex(region.base) + ",\"type\":\"" +
                   TypeName(region.type) + "\"}");
    ++from;
  }
}

std::string List(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + "]";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"usage: memory_scan PID < texts\n");
    return 2;
  }
  const DWORD pid = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  std::vector<Needle> needles;
  {
    _setmode(_fileno(stdin), _O_BINARY);
    std::string input;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) input.append(buf, n);
    std::size_t start = 0;
    while (start < input.size()) {
      std::size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      const std::wstring text = FromUtf8(input.substr(start, end - start));
      start = end + 1;
      if (text.empty()) continue;
      Needle needle;
      needle.utf16.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
      needle.cp1254 = ToCp1254(text);
      needles.push_back(std::move(needle));
    }
  }
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) {
    std::fwprintf(stderr, L"cannot open process %lu: error %lu\n", pid, GetLastError());
    return 1;
  }
  // This tool's own copies of the texts are in its own process, not in the one read.
  MEMORY_BASIC_INFORMATION info;
  for (ULONG_PTR at = 0; VirtualQueryEx(process, reinterpret_cast<void*>(at), &info, sizeof info) == sizeof info;) {
    const ULONG_PTR base = reinterpret_cast<ULONG_PTR>(info.BaseAddress);
    const ULONG_PTR next = base + info.RegionSize;
    const DWORD protect = info.Protect & 0xFF;
    if (info.State == MEM_COMMIT && !(info.Protect & PAGE_GUARD) && protect != PAGE_NOACCESS) {
      Region region{base, info.Type, std::vector<char>(info.RegionSize)};
      SIZE_T read = 0;
      if (ReadProcessMemory(process, info.BaseAddress, region.bytes.data(), info.RegionSize, &read) && read) {
        region.bytes.resize(read);
        for (Needle& needle : needles) {
          Find(region, needle.utf16, needle.hits16);
          Find(region, needle.cp1254, needle.hits8);
        }
      }
    }
    if (next <= at) break;
    at = next;
  }
  CloseHandle(process);
  std::string out = "[";
  for (std::size_t i = 0; i < needles.size(); ++i)
    out += std::string(i ? "," : "") + "{\"utf16\":" + List(needles[i].hits16) + ",\"cp1254\":" +
           List(needles[i].hits8) + "}";
  std::printf("%s]\n", out.c_str());
  return 0;
}
