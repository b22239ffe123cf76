// The exported entry points: thin wrappers over the one process-wide state.
#include <windows.h>

#include "host.h"

namespace {

pixelate::EffectState effect;  // zero-filled at load

}  // namespace

// Loading takes the scaler's road; unloading needs no work.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) pixelate::takeScalerRoadFromEnvironment();
    return TRUE;
}

extern "C" {

PIXELATE_API int32_t PIXELATE_CALL Initialize(void) { return pixelate::bindHost(effect); }

PIXELATE_API int32_t PIXELATE_CALL Message(char *text) { return pixelate::applyMessage(effect, text); }

PIXELATE_API int32_t PIXELATE_CALL Timer(void) { return pixelate::stepTowardTarget(effect); }

PIXELATE_API int32_t PIXELATE_CALL Draw(void) { return pixelate::drawFrame(effect); }

}  // extern "C"
