// Builds without an animation encoder: Debian ships libwebp for Linux only.
#include "animation.h"
#include "errors.h"

namespace preview {

struct Animation::Encoder {};

bool Animation::available() { return false; }

Animation::Animation(int32_t, int32_t, int32_t) {
    throw RunFailure("animated output is not available in this build");
}

Animation::~Animation() = default;

void Animation::add(const uint32_t *) {}

std::vector<uint8_t> Animation::finish() { return {}; }

}  // namespace preview
