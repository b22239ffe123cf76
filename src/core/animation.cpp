// Animation stepping: one unit per tick toward the target; only a frame drawn
// at the target ends it, so that frame is always seen.
#include "effect_state.h"

namespace pixelate {

int32_t stepTowardTarget(EffectState &state) {
    if (!state.animating) return 0;
    if (state.blockSize > state.targetBlockSize) {
        --state.blockSize;
    } else if (state.blockSize < state.targetBlockSize) {
        ++state.blockSize;
    }
    return 1;
}

void endIfAtTarget(EffectState &state) {
    if (state.blockSize == state.targetBlockSize) state.animating = 0;
}

}  // namespace pixelate
