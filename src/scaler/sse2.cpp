// The SSE2 fast road of 32-bit x86: the baseline's four lanes in SSE2 registers. Built
// with -msse2 and chosen at load only on a processor that has SSE2.
#include "four_lanes.h"

namespace pixelate::scaler {

void copyFastSse2(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect) {
    copyFourLanes(dst, dstRect, src, srcRect);
}

}  // namespace pixelate::scaler
