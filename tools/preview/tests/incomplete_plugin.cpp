// A library that is not the plug-in: it exports Message alone, so a host finds
// no Initialize in it.
#include <windows.h>

#include <cstdint>

extern "C" __declspec(dllexport) int32_t Message(char *) { return 0; }
