// The exported entry points: thin wrappers over the one process-wide state.
#include <windows.h>

#include "plugin.h"

namespace {

pixelate::PluginState plugin;  // zero-filled at load

}  // namespace

// Loading takes the scaler's road. Unloading (FreeLibrary; dlclose over the stand-in)
// releases the surfaces the library made, so a host that loads the effect per scene does
// not run out of GDI objects. At process exit (reserved non-null) the platform frees
// everything, and no other library may be called from here then.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) pixelate::takeScalerRoadFromEnvironment();
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) pixelate::releaseHost(plugin);
    return TRUE;
}

extern "C" {

PIXELATE_API int32_t PIXELATE_CALL Initialize(void) { return pixelate::bindHost(plugin); }

PIXELATE_API int32_t PIXELATE_CALL Message(char *text) { return pixelate::applyMessage(plugin.effect, text); }

PIXELATE_API int32_t PIXELATE_CALL Timer(void) { return pixelate::stepTowardTarget(plugin.effect); }

PIXELATE_API int32_t PIXELATE_CALL Draw(void) { return pixelate::drawFrame(plugin); }

}  // extern "C"
