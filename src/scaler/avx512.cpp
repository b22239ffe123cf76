// The AVX-512 fast road of StretchBlt: 16 pixels to a vector. Built with -mavx512f.
#include "wide.h"

namespace pixelate::scaler {

__attribute__((flatten)) void copyFastAvx512(const Surface &dst, const Rect &dstRect, const Surface &src,
                                  const Rect &srcRect) {
    copyFastWide<16>(dst, dstRect, src, srcRect);
}

}  // namespace pixelate::scaler
