// Feeds arbitrary texts to the command reader, with ticks and frames in between,
// and checks what must hold for every input. Segments of the input separated by
// NUL bytes are separate messages; each segment's length picks how many ticks follow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effect_state.h"

using pixelate::EffectState;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The commas a command may overwrite: the first five after the first '/' that
// follows the first "draw".
bool isWritableComma(const char *text, size_t at) {
    const char *keyword = std::strstr(text, "draw");
    if (keyword == nullptr) return false;
    const char *slash = std::strchr(keyword, '/');
    if (slash == nullptr) return false;
    int seen = 0;
    for (const char *p = std::strchr(slash + 1, ','); p != nullptr && seen < 5; p = std::strchr(p + 1, ','), ++seen) {
        if (static_cast<size_t>(p - text) == at) return true;
    }
    return false;
}

void sendMessage(EffectState &state, const uint8_t *data, size_t size) {
    // An exact-size heap copy, so any access past the terminator is caught.
    char *text = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = '\0';
    char *original = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(original, text, size + 1);
    const EffectState before = state;

    const pixelate::Command command = pixelate::readCommand(original, state.windowWidth, state.windowHeight);
    const bool taken = command.verdict == pixelate::CommandVerdict::taken;
    const int32_t result = pixelate::applyMessage(state, text);
    check(result == (taken ? 1 : 0));
    int changed = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (text[i] == original[i]) continue;
        check(text[i] == '\0' && original[i] == ',' && isWritableComma(original, i));
        ++changed;
    }
    if (result == 0) {
        check(changed == 0);
        check(std::memcmp(&state, &before, sizeof state) == 0);
    } else {
        check(changed == 0 || changed == 1 || changed == 5);
        check(state.animating == 1);
        check(state.windowWidth == before.windowWidth && state.windowHeight == before.windowHeight);
    }
    std::free(original);
    std::free(text);
}

void tick(EffectState &state) {
    const EffectState before = state;
    const int32_t result = pixelate::stepTowardTarget(state);
    check(result == (before.animating ? 1 : 0));
    if (!before.animating) {
        check(std::memcmp(&state, &before, sizeof state) == 0);
        return;
    }
    const int64_t distanceBefore = int64_t{before.targetBlockSize} - before.blockSize;
    const int64_t distanceAfter = int64_t{state.targetBlockSize} - state.blockSize;
    check(distanceAfter == distanceBefore - (distanceBefore > 0) + (distanceBefore < 0));
    check(state.animating == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EffectState state{};
    state.windowWidth = 640;
    state.windowHeight = 480;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0) continue;
        const size_t length = i - start;
        sendMessage(state, data + start, length);
        for (size_t t = 0; t < length % 4; ++t) tick(state);
        if (length % 3 == 0) pixelate::endIfAtTarget(state);
        start = i + 1;
    }
    return 0;
}
