// The handler of an exception nothing caught, in place of the C++ runtime's
// own: the same lines on the standard error, then abort, but the type's name
// as the compiler spells it. The runtime's handler writes it readable with
// the C++ name demangler and a printf, 60 KB of the exe for a line that no
// user of a windowed program sees. An object of the entry, so that the link
// takes this one before it searches the runtime's library.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  // A what() that throws comes back here: the second time only aborts.
  static bool entered = false;
  if (entered) std::abort();
  entered = true;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  std::fputs("terminate called after throwing an instance of '", stderr);
  std::fputs(type->name(), stderr);
  std::fputs("'\n", stderr);
  try {
    throw;
  } catch (const std::exception& error) {
    std::fputs("  what():  ", stderr);
    std::fputs(error.what(), stderr);
    std::fputs("\n", stderr);
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx
