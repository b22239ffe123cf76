// Animation stepping: one unit per tick toward the target; only a frame drawn
// at the target ends it, so that frame is always seen.
#include "effect_state.h"

namespace pixelate {

int32_t stepTowardTarget(EffectState &state) {
    if (!state.animating) return 0;
    state.blockSize = blockSizeAfterTicks(Walk{state.blockSize, state.targetBlockSize}, 1);
    return 1;
}

void endIfAtTarget(EffectState &state) {
    if (state.blockSize == state.targetBlockSize) state.animating = 0;
}

int64_t walkLength(Walk walk) {
    const int64_t distance = int64_t{walk.startBlockSize} - walk.endBlockSize;
    return (distance < 0 ? -distance : distance) + 1;
}

int32_t blockSizeAfterTicks(Walk walk, int64_t ticks) {
    const int64_t steps = walkLength(walk) - 1;
    const int64_t taken = ticks < 0 ? 0 : ticks > steps ? steps : ticks;
    const int64_t size = walk.startBlockSize > walk.endBlockSize ? int64_t{walk.startBlockSize} - taken
                                                                 : int64_t{walk.startBlockSize} + taken;
    return static_cast<int32_t>(size);
}

}  // namespace pixelate
