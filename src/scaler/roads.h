// The scaler's roads as the dispatch sees them: the exact one's verdict on a copy, and
// the fast road of each instruction set, for the copies fastRoadApplies admits.
#ifndef PIXELATE_SCALER_ROADS_H
#define PIXELATE_SCALER_ROADS_H

#include "scaler.h"

namespace pixelate::scaler {

// A surface whose rows do not overlap.
bool validSurface(const Surface &surface);

// What GDI does with a copy: nothing (and succeeds), refuses, or draws.
enum class Verdict { nothing, refuse, draw };
Verdict judgeCopy(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect, int32_t mode);

// A fast road: writes every destination pixel with its sample. Needs fastRoadApplies and
// a verdict to draw.
using FastCopy = void (*)(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect);
void copyFastBaseline(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect);
// Built only where PIXELATE_SCALER_SSE2 is set: 32-bit x86 by GCC.
void copyFastSse2(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect);
// Built only where PIXELATE_SCALER_WIDE is set: x86-64 GCC.
void copyFastAvx2(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect);
void copyFastAvx512(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect);

// Whether the baseline scales columns s -> d by fixed shuffles.
bool hasFixedShuffles(int64_t s, int64_t d);

}  // namespace pixelate::scaler

#endif
