// The two callbacks a host exports, handing out testhost::hostWindow. Linked only into
// the test hosts that should have them.
#include "test_host.h"

namespace testhost {

HostWindow hostWindow{0, 0, nullptr};

}  // namespace testhost

extern "C" __declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = testhost::hostWindow.width;
    *height = testhost::hostWindow.height;
}

extern "C" __declspec(dllexport) HDC PIXELATE_CALL ZelkGetSrcDC(void) { return testhost::hostWindow.dc; }
