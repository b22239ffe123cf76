// The effect's binding to the host and to GDI.
#ifndef PIXELATE_HOST_HOST_H
#define PIXELATE_HOST_HOST_H

#include <cstdint>

#include "effect_state.h"

namespace pixelate {

// Binds the host's callbacks, reads the window size, takes the frame surface and
// builds the work surface; 1 when bound, 0 (and unbound) if anything is missing.
int32_t bindHost(EffectState &state);

// Learns whether Draw can copy through the host's surface and the work surface itself
// and makes the probe surfaces; after the work surface is made. Leaves hostBitmap null
// (GDI's copies only) where it cannot.
void prepareOwnCopies(EffectState &state);
void releaseOwnCopies(EffectState &state);

// Draw's two copies through the exact scaler, writing what GDI's two StretchBlt calls
// would: false, having written nothing, where the host's surface or DC does not allow it.
bool drawWithOwnCopies(EffectState &state, const Rect &visible, const ReducedSize &reduced);

// Pixelates the visible part of the region and applies the end rule; returns the
// enlarging copy's result, 1 when nothing is visible, 0 when unbound.
int32_t drawFrame(EffectState &state);

// Caps the scaler's road by PIXELATE_SCALER_ROAD and, with PIXELATE_VERBOSE, names the road
// taken on standard error; at attach, once per load.
void takeScalerRoadFromEnvironment();

}  // namespace pixelate

#endif
