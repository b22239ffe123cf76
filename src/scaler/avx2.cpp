// The AVX2 fast road of StretchBlt: 8 pixels to a vector. Built with -mavx2.
#include "wide.h"

namespace pixelate::scaler {

__attribute__((flatten)) void copyFastAvx2(const Surface &dst, const Rect &dstRect, const Surface &src,
                                  const Rect &srcRect) {
    copyFastWide<8>(dst, dstRect, src, srcRect);
}

}  // namespace pixelate::scaler
