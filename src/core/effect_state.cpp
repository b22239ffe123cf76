#include "effect_state.h"

namespace pixelate {

int32_t inclusiveExtent(int32_t first, int32_t last) {
    const int64_t extent = int64_t{last} - first + 1;
    if (extent > INT32_MAX) return INT32_MAX;
    if (extent < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(extent);
}

void selectWholeWindow(EffectState &state) {
    state.regionLeft = 0;
    state.regionTop = 0;
    state.regionWidth = state.windowWidth;
    state.regionHeight = state.windowHeight;
}

}  // namespace pixelate
