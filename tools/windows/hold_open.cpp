// Holds a file open as a board's viewer does while it shows a bulletin to
// a caller: shared for reading only, so that it can be neither replaced
// nor removed meanwhile. For the Windows checks.
// Usage: hold_open FILE SECONDS READY-FILE
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: hold_open FILE SECONDS READY-FILE\n");
    return 2;
  }
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_open: cannot open %s\n", argv[1]);
    return 1;
  }
  // Tells the check that the file is held.
  const HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, 0, nullptr);
  CloseHandle(ready);
  Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
  CloseHandle(file);
  return 0;
}
