/*
 * Json passes a wide text through Utf8 and escapes the resulting bytes into a quoted JSON string;
 * FromUtf8 converts the other way, for input.
 */
#pragma once
// JSON output of the Windows-side test tools: wide texts as UTF-8 strings,
// and UTF-8 input back to wide texts.
#include <windows.h>

#include <cstdio>
#include <string>

inline std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  // This call only measures. The length is given, so n counts no terminator and embedded nulls are
  // kept; a length of 0 would be an error, hence the early return.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

inline std::wstring FromUtf8(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string Json(const std::wstring& w) {
  std::string out = "\"";
  // Unsigned matters: as negative chars, UTF-8 bytes from 0x80 up would pass for control
  // characters below 0x20.
  for (unsigned char c : Utf8(w)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}
