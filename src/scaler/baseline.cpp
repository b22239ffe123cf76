// The baseline fast road: four pixels to a vector, built for the target's own instruction
// set (on 32-bit x86 that is no SSE2, so it runs on every processor).
#include "four_lanes.h"

namespace pixelate::scaler {

bool hasFixedShuffles(int64_t s, int64_t d) { return s == 2 * d || s == 4 * d || d == 2 * s || d == 4 * s; }

void copyFastBaseline(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect) {
    copyFourLanes(dst, dstRect, src, srcRect);
}

}  // namespace pixelate::scaler
