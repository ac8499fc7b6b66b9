// Throws what its argument names and catches nothing, with the launcher's
// handler of an exception nothing caught: "none" ends without one,
// "error" throws a std::runtime_error, "number" an int.
#include <exception>
#include <stdexcept>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"error") throw std::runtime_error("the reason of the error");
  if (what == L"number") throw 7;
  if (what == L"none") std::terminate();
  return 0;
}
