// The animated output: every frame of the run, at a fixed frame rate, looped.
#ifndef PIXELATE_PREVIEW_ANIMATION_H
#define PIXELATE_PREVIEW_ANIMATION_H

#include <cstdint>
#include <memory>
#include <vector>

namespace preview {

class Animation {
public:
    // False in a build without an encoder (the Windows build).
    static bool available();

    Animation(int32_t width, int32_t height, int32_t fps);
    ~Animation();
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    // A frame of 0x00RRGGBB pixels, shown for 1/fps seconds. Throws RunFailure.
    void add(const uint32_t *pixels);
    // The whole file. Throws RunFailure.
    std::vector<uint8_t> finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace preview

#endif
