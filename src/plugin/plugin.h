// The effect's binding to the host and to GDI.
#ifndef PIXELATE_PLUGIN_PLUGIN_H
#define PIXELATE_PLUGIN_PLUGIN_H

#include <cstdint>

#include "effect_state.h"
#include "own_copies.h"

namespace pixelate {

// The library's one record: the core's state, and beside it what only the plug-in side
// keeps. Zero-filled at load.
struct PluginState {
    EffectState effect;
    void *workBitmap;  // the work surface's bitmap, kept so a new Initialize or the unload can free it
    OwnCopies ownCopies;
};

// Binds the host's callbacks, reads the window size, takes the frame surface and
// builds the work surface; 1 when bound, 0 (and unbound) if anything is missing.
int32_t bindHost(PluginState &state);

// Deletes the work surface and the probe surfaces and forgets the host: Draw then answers 0.
// The host's own surface is the host's.
void releaseHost(PluginState &state);

// Learns whether Draw can copy through the host's surface and the work surface itself
// and makes the probe surfaces; after the work surface is made. Leaves hostBitmap null
// (GDI's copies only) where it cannot.
void prepareOwnCopies(PluginState &state);
void releaseOwnCopies(PluginState &state);

// Draw's two copies through the exact scaler, writing what GDI's two StretchBlt calls
// would: false, having written nothing, where the host's surface or DC does not allow it.
bool drawWithOwnCopies(PluginState &state, const Rect &visible, const ReducedSize &reduced);

// Pixelates the visible part of the region and applies the end rule; returns the
// enlarging copy's result, 1 when nothing is visible, 0 when unbound.
int32_t drawFrame(PluginState &state);

// Caps the scaler's road by PIXELATE_SCALER_ROAD and, with PIXELATE_VERBOSE, names the road
// taken on standard error; at attach, once per load.
void takeScalerRoadFromEnvironment();

}  // namespace pixelate

#endif
