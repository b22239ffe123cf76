// Loader calls over the dynamic linker. Module handles are dlopen handles; the
// running executable is the dynamic linker's main program.
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <windows.h>

namespace {

// The executable's path, as the kernel knows it; empty on failure.
bool executablePath(char *path, size_t size) {
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    return static_cast<size_t>(length) < size - 1;
}

bool namesExecutable(LPCSTR path) {
    char self[PATH_MAX];
    char resolved[PATH_MAX];
    return executablePath(self, sizeof self) && realpath(path, resolved) != nullptr && strcmp(self, resolved) == 0;
}

}  // namespace

extern "C" {

// Copies as much of the path as fits; a truncated copy returns size, as Windows does.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
    if (path == nullptr || size == 0) return 0;
    char full[PATH_MAX];
    if (module == nullptr) {
        if (!executablePath(full, sizeof full)) return 0;
    } else {
        link_map *map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return 0;
        if (map->l_name[0] == '\0') return GetModuleFileNameA(nullptr, path, size);
        if (strlen(map->l_name) >= sizeof full) return 0;
        strcpy(full, map->l_name);
    }
    const size_t length = strlen(full);
    if (length >= size) {
        memcpy(path, full, size - 1);
        path[size - 1] = '\0';
        return size;
    }
    memcpy(path, full, length + 1);
    return static_cast<DWORD>(length);
}

// NULL names the executable. Other names must already be loaded.
HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    if (name == nullptr) return dlopen(nullptr, RTLD_NOW);
    return dlopen(name, RTLD_NOW | RTLD_NOLOAD);
}

// One more reference to the executable (NULL name, no flags), as Windows takes it;
// other names and flags are not stood in for.
BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE *module) {
    if (module == nullptr) return FALSE;
    *module = flags == 0 && name == nullptr ? dlopen(nullptr, RTLD_NOW) : nullptr;
    return *module != nullptr;
}

// The executable cannot be opened again by path, so its own path yields the main program.
HMODULE WINAPI LoadLibraryA(LPCSTR path) {
    if (path == nullptr) return nullptr;
    if (namesExecutable(path)) return dlopen(nullptr, RTLD_NOW);
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    return module != nullptr && dlclose(module) == 0;
}

}  // extern "C"
