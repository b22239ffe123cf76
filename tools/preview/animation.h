// The animated output: every frame of the run, at a fixed frame rate, looped.
#ifndef PIXELATE_PREVIEW_ANIMATION_H
#define PIXELATE_PREVIEW_ANIMATION_H

#include <cstdint>
#include <memory>

#include "pending_file.h"

namespace preview {

class Animation {
public:
    // Frames go into file as they are encoded; the file must outlive the animation.
    // Throws RunFailure.
    Animation(int32_t width, int32_t height, int32_t fps, PendingFile &file);
    ~Animation();
    Animation(const Animation &) = delete;
    Animation &operator=(const Animation &) = delete;

    // A frame of 0x00RRGGBB pixels, shown for 1/fps seconds. Throws RunFailure, or
    // Interrupted after a signal.
    void add(const uint32_t *pixels);
    // Completes the file once every frame is in it. Throws RunFailure or Interrupted.
    void finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
};

}  // namespace preview

#endif
