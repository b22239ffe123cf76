// A run: the commands passed to the plug-in one after another, each animated to
// its end, the frames handed on as they are drawn.
#ifndef PIXELATE_PREVIEW_RUN_H
#define PIXELATE_PREVIEW_RUN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host.h"

namespace preview {

// The start and end block sizes a command asks for, read as the plug-in reads them.
struct BlockWalk {
    int32_t start = 0;
    int32_t end = 0;
};
BlockWalk blockWalkOf(const std::string &command);

// Why the plug-in refuses a text, for the error message.
std::string refusalReason(const std::string &command);

struct RunSettings {
    int32_t drawsPerTick = 1;  // frames drawn per Timer tick
    int32_t heldFrames = 2;    // frames drawn after each animation ended
    int32_t maxFrames = 1000;  // a run past this many frames fails
};

struct Frame {
    int32_t number = 0;     // from 1, over the whole run
    int32_t command = 0;    // from 0
    int32_t blockSize = 0;  // as stepped by the ticks; drawn as 1 when below 1
    bool held = false;      // drawn after the animation ended
    const uint32_t *pixels = nullptr;
};

using FrameSink = std::function<void(const Frame &)>;

// Per command: Message, a frame before the first tick, then per tick one Timer
// and drawsPerTick frames until Timer answers 0, then the held frames. Throws
// RunFailure when Message refuses a command or a run passes maxFrames.
// Returns the number of frames.
int32_t runCommands(Host &host, const std::vector<std::string> &commands, const RunSettings &settings,
                    const FrameSink &sink);

}  // namespace preview

#endif
