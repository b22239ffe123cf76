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

int64_t walkLength(const EffectState &state) {
    const int64_t distance = int64_t{state.blockSize} - state.targetBlockSize;
    return (distance < 0 ? -distance : distance) + 1;
}

// One unit per tick toward the target, then no further.
int32_t blockSizeAfterTicks(const EffectState &state, int64_t ticks) {
    const int64_t steps = walkLength(state) - 1;
    const int64_t taken = ticks < 0 ? 0 : ticks > steps ? steps : ticks;
    const int64_t size = state.blockSize > state.targetBlockSize ? int64_t{state.blockSize} - taken
                                                                 : int64_t{state.blockSize} + taken;
    return static_cast<int32_t>(size);
}

}  // namespace pixelate
