/*
 * Keeps the selected region as four separate state fields and derives what Draw can use from them:
 * the region clipped to the window, a block size of at least 1, and how many whole blocks fit.
 * Commands and whole-window selection write the region through setRegion.
 */
#include "effect_state.h"

namespace pixelate {

// Counts from first to last inclusive in 64 bits and saturates to the 32-bit range: 10 to 19 gives
// 10, and 5 to 3 gives -1.
int32_t inclusiveExtent(int32_t first, int32_t last) {
    const int64_t extent = int64_t{last} - first + 1;
    if (extent > INT32_MAX) return INT32_MAX;
    if (extent < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(extent);
}

Rect regionOf(const EffectState &state) {
    return Rect{state.regionLeft, state.regionTop, state.regionWidth, state.regionHeight};
}

void setRegion(EffectState &state, const Rect &region) {
    state.regionLeft = region.left;
    state.regionTop = region.top;
    state.regionWidth = region.width;
    state.regionHeight = region.height;
}

void selectWholeWindow(EffectState &state) { setRegion(state, Rect{0, 0, state.windowWidth, state.windowHeight}); }

// A region with left -5 and width 20 in a 10-wide window becomes left 0, right min(15, 10) = 10,
// width 10.
Rect visibleRegion(const Rect &region, int32_t windowWidth, int32_t windowHeight) {
    // 64 bits: left + width may pass the 32-bit range.
    const int64_t left = region.left > 0 ? region.left : 0;
    const int64_t top = region.top > 0 ? region.top : 0;
    int64_t right = int64_t{region.left} + region.width;
    int64_t bottom = int64_t{region.top} + region.height;
    if (right > windowWidth) right = windowWidth;
    if (bottom > windowHeight) bottom = windowHeight;
    // No overlap, or a zero or negative extent, gives an all-zero rectangle.
    if (right <= left || bottom <= top) return Rect{0, 0, 0, 0};
    return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                static_cast<int32_t>(bottom - top)};
}

Rect visibleRegion(const EffectState &state) {
    return visibleRegion(regionOf(state), state.windowWidth, state.windowHeight);
}

// Block sizes of 0 or less are drawn as 1.
int32_t drawnBlockSize(int32_t blockSize) { return blockSize < 1 ? 1 : blockSize; }

int32_t drawnBlockSize(const EffectState &state) { return drawnBlockSize(state.blockSize); }

// Integer division drops partial blocks: a width of 100 at block 16 gives 6.
ReducedSize reducedSize(const Rect &visible, int32_t blockSize) {
    const int32_t block = drawnBlockSize(blockSize);
    return ReducedSize{visible.width / block, visible.height / block};
}

}  // namespace pixelate
