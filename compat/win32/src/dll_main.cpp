// The load and unload notices that Windows gives a DLL's DllMain, for a plug-in built
// over the stand-in: the dynamic linker runs these as the shared library is loaded and
// unloaded. Like FreeLibrary, dlclose passes no reserved pointer; at exit the stand-in's
// objects are plain memory, so releasing them then is harmless.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

__attribute__((constructor)) void attach() { DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr); }

__attribute__((destructor)) void detach() { DllMain(nullptr, DLL_PROCESS_DETACH, nullptr); }

}  // namespace
