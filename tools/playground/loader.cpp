// The loader calls over the page: there is one module, the page itself, which is
// the executable; its exports are the table in host.cpp. No other module loads.
#include <string.h>

#include <windows.h>

#include "exports.h"

namespace {

// Any non-null value names the one module; this one is easy to tell in a debugger.
const HMODULE executable = reinterpret_cast<HMODULE>(const_cast<char *>(playground::executableName));

}  // namespace

extern "C" {

// Copies as much of the name as fits; a truncated copy returns size, as Windows does.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
    if (path == nullptr || size == 0 || (module != nullptr && module != executable)) return 0;
    const size_t length = strlen(playground::executableName);
    if (length >= size) {
        memcpy(path, playground::executableName, size - 1);
        path[size - 1] = '\0';
        return size;
    }
    memcpy(path, playground::executableName, length + 1);
    return static_cast<DWORD>(length);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    return name == nullptr || strcmp(name, playground::executableName) == 0 ? executable : nullptr;
}

BOOL WINAPI GetModuleHandleExW(DWORD, LPCWSTR name, HMODULE *module) {
    if (module == nullptr) return FALSE;
    *module = name == nullptr ? executable : nullptr;
    return *module != nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR path) { return path == nullptr ? nullptr : GetModuleHandleA(path); }

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (module != executable || name == nullptr) return nullptr;
    for (const playground::ExportedName *e = playground::executableExports; e->name != nullptr; ++e)
        if (strcmp(e->name, name) == 0) return e->address;
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) { return module == executable; }

}  // extern "C"
