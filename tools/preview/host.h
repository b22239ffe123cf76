// The host side of the plug-in: the two callbacks this program exports, a frame
// surface the size of the picture, and the plug-in's four entry points.
#ifndef PIXELATE_PREVIEW_HOST_H
#define PIXELATE_PREVIEW_HOST_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "frame_surface.h"
#include "picture_file.h"
#include "plugin_file.h"
#include "pixelate.h"

namespace preview {

class Host {
public:
    // Loads the plug-in, makes a frame surface for the picture and calls Initialize.
    // Throws RunFailure if the plug-in cannot be loaded, lacks an entry point or
    // does not bind, or if the surface cannot be made.
    Host(const PluginFile &plugin, const Picture &picture);
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Passes a copy of the command to Message, which may split it; true if taken.
    bool message(const std::string &command);
    // One Timer call: true while an animation runs.
    bool tick();
    // One frame: the picture painted afresh, then Draw over it. The frame's pixels,
    // 0x00RRGGBB rows top first, stay valid until the next call.
    const uint32_t *drawFrame();

private:
    const Picture &picture_;
    pixelate::tools::FrameSurface surface_;
    PixelateInitializeFn initialize_ = nullptr;
    PixelateMessageFn message_ = nullptr;
    PixelateTimerFn timer_ = nullptr;
    PixelateDrawFn draw_ = nullptr;
};

}  // namespace preview

#endif
