// Holds a named event (an object of another kind than a mutex) until the file
// given as the second argument exists: hold_event.exe NAME STOPFILE.
// Prints "ready" once the event exists.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, argv[1]);
  if (!event) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  for (int i = 0; i < 600 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  CloseHandle(event);
  return 0;
}
