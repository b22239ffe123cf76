// Builds without an animation encoder: the Windows build writes PNG only.
#include "animation.h"
#include "errors.h"

namespace preview {

struct Animation::Encoder {};

bool Animation::available() { return false; }

Animation::Animation(int32_t, int32_t, int32_t, PendingFile &) {
    throw RunFailure("animated output is not available in this build");
}

Animation::~Animation() = default;

void Animation::add(const uint32_t *) {}

void Animation::finish() {}

}  // namespace preview
