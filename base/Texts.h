#pragma once
// 8-bit Windows-1254 texts and the helpers every part of the launcher shares.
#include <cstddef>
#include <string>
#include <string_view>

// A text carries its own length; every byte value may occur, zero included.
using Text = std::string;

// Removes every byte of value 32 or less from both ends.
Text Trim(std::string_view text);

// Exact conversion for all 256 byte values. Bytes the code page leaves
// undefined map to the C1 control of the same value, so every byte survives a
// round trip; a UTF-16 unit outside the code page becomes '?'.
std::u16string Cp1254ToUtf16(std::string_view text);
char16_t Cp1254Unit(char byte);
Text Utf16ToCp1254(std::u16string_view text);

// Source literals are UTF-8; the launcher's texts are Windows-1254.
Text Cp1254FromUtf8(std::u8string_view utf8);
std::string Cp1254ToUtf8(std::string_view text);

// The general error display appends a full stop when the last byte of the
// message comes after '.' in the code page.
Text WithClosingFullStop(const Text& message);

// Decimal digits without sign or leading zeros.
Text DecimalText(unsigned long long value);

// The same conversion for the wide texts of Windows' W calls.
std::wstring ToWide(const Text& text);
Text FromWide(const std::wstring& text);
