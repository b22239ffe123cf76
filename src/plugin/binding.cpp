// Start-up: the host's callbacks, its frame surface and our work surface.
#include <windows.h>

#include "plugin.h"

namespace pixelate {

namespace {

// The running executable, with one extra reference the caller returns with FreeLibrary.
// Asked for by handle, not by path: a path in the ANSI code page loses every character
// the code page lacks (a game in a folder named in another script), and a path cut
// short by a buffer could name another file.
HMODULE openExecutable() {
    HMODULE executable = nullptr;
    return GetModuleHandleExW(0, nullptr, &executable) ? executable : nullptr;
}

template <typename Function>
Function lookUp(HMODULE module, const char *name) {
    // Through a generic function pointer: FARPROC's own signature means nothing.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void bindCallbacks(PluginState &state) {
    const HMODULE executable = openExecutable();
    if (executable == nullptr) return;
    state.effect.getWindowSize = lookUp<PixelateGetWindowSizeFn>(executable, "ZelkGetWindowSize");
    state.effect.getSrcDC = lookUp<PixelateGetSrcDCFn>(executable, "ZelkGetSrcDC");
    FreeLibrary(executable);
}

// A further Initialize frees what the previous one made; the host's surface is the host's.
void releaseWorkSurface(PluginState &state) {
    releaseOwnCopies(state);
    if (state.effect.workDC != nullptr) DeleteDC(static_cast<HDC>(state.effect.workDC));
    if (state.workBitmap != nullptr) DeleteObject(static_cast<HBITMAP>(state.workBitmap));
    state.effect.workDC = nullptr;
    state.workBitmap = nullptr;
}

// GDI's copies address a bitmap's rows with 32-bit byte offsets: in a bitmap of more
// than 2^31 - 1 bytes they write outside it (Wine makes such a bitmap, and its first
// copy into the far rows faults). So no work surface is made of more than that many
// bytes at 4 bytes a pixel, the widest format a host's surface has.
bool workSurfaceAddressable(int32_t width, int32_t height) {
    return int64_t{width} * int64_t{height} <= int64_t{INT32_MAX} / 4;
}

// A surface of the window's size in the host surface's format; shrinking copies
// into it keep whole pixels (COLORONCOLOR) rather than blending. A memory DC that
// still holds the default bitmap every new memory DC starts with (1 x 1, one bit per
// pixel) has no surface of the host's yet: a work surface in its format would turn
// every frame black, so nothing is made. Window DCs hold no such bitmap.
bool createWorkSurface(PluginState &state) {
    if (!workSurfaceAddressable(state.effect.windowWidth, state.effect.windowHeight)) return false;
    const HDC source = static_cast<HDC>(state.effect.sourceDC);
    const HDC work = CreateCompatibleDC(source);
    if (work == nullptr) return false;
    if (GetCurrentObject(source, OBJ_BITMAP) == GetCurrentObject(work, OBJ_BITMAP)) {
        DeleteDC(work);
        return false;
    }
    const HBITMAP bitmap = CreateCompatibleBitmap(source, state.effect.windowWidth, state.effect.windowHeight);
    if (bitmap == nullptr || SelectObject(work, bitmap) == nullptr) {
        DeleteDC(work);
        if (bitmap != nullptr) DeleteObject(bitmap);
        return false;
    }
    SetStretchBltMode(work, COLORONCOLOR);
    state.effect.workDC = work;
    state.workBitmap = bitmap;
    return true;
}

void unbind(PluginState &state) {
    state.effect.getWindowSize = nullptr;
    state.effect.getSrcDC = nullptr;
    state.effect.sourceDC = nullptr;
}

}  // namespace

void releaseHost(PluginState &state) {
    releaseWorkSurface(state);
    unbind(state);
}

int32_t bindHost(PluginState &state) {
    releaseHost(state);
    bindCallbacks(state);
    if (state.effect.getWindowSize == nullptr || state.effect.getSrcDC == nullptr) {
        unbind(state);
        return 0;
    }
    state.effect.getWindowSize(&state.effect.windowWidth, &state.effect.windowHeight);
    state.effect.sourceDC = state.effect.getSrcDC();
    if (state.effect.sourceDC == nullptr || !createWorkSurface(state)) {
        unbind(state);
        return 0;
    }
    prepareOwnCopies(state);
    selectWholeWindow(state.effect);
    state.effect.blockSize = 1;
    state.effect.targetBlockSize = 1;
    return 1;
}

}  // namespace pixelate
