#pragma once
// The way to the DLLs that are not among Windows' known DLLs:
// from the system folder only (see SystemDlls.cpp).
#include <windows.h>

// Restricts the search of every later load by name to the system folder.
// First thing at the entry, before anything loads a library.
void RestrictLibrarySearch();

// `name` (e.g. L"winhttp.dll") from the system folder, or null with the
// loader's error as the last error: the one way every part of the program
// loads a DLL that is not linked in. Never from the program's own folder.
HMODULE LoadSystemLibrary(const wchar_t* name);
// The function of a module; null with the loader's error as the last error.
FARPROC ResolveSystemFunction(HMODULE module, const char* name);

// The same with the function's declared type (decltype(&TheFunction)): the
// one way the program looks up a function it does not import.
template <class Function>
Function SystemFunction(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(ResolveSystemFunction(module, name)));
}

// Defines `name` with its declared signature, resolved at its first call
// from the DLL that `dll()` gives. A DLL or function that cannot be found
// makes the call fail as its own failures do (`failed`), with the loader's
// code as the last error.
#define TOVIRA_FORWARD(dll, result, name, params, args, failed)                                 \
  extern "C" result WINAPI name params {                                                       \
    static const auto real = SystemFunction<decltype(&name)>(dll(), #name);                    \
    if (!real) return failed;                                                                  \
    return real args;                                                                          \
  }
