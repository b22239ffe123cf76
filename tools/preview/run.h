// A run: the commands passed to the plug-in one after another, each animated to
// its end, the frames handed on as they are drawn. What each command does is
// known before the first frame, from the library's own reader.
#ifndef PIXELATE_PREVIEW_RUN_H
#define PIXELATE_PREVIEW_RUN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host.h"
#include "run_plan.h"

namespace preview {

using pixelate::tools::PlannedCommand;

struct RunSettings {
    int32_t drawsPerTick = 1;  // frames drawn per Timer tick
    int32_t heldFrames = 2;    // frames drawn after each animation ended
    int32_t maxFrames = 1000;  // a run of more frames fails before it starts
};

// The kit's plan, with every command taken, and the warnings about them.
struct RunPlan : pixelate::tools::RunPlan {
    std::vector<std::string> warnings;  // one line each, naming the command
    std::vector<std::string> notes;     // what a command does, said plainly (a region the window clips)
};

// What each command does in a window of the given size, and how many frames the
// run draws. Throws RunFailure when Message would refuse a command or the run
// has more than maxFrames frames.
RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunSettings &settings);

struct Frame {
    int64_t index = 0;   // from 0, over the whole run
    int32_t number = 0;  // from 1
    int32_t command = 0;  // from 0
    const uint32_t *pixels = nullptr;
};

using FrameSink = std::function<void(const Frame &)>;

// Per command: Message, a frame before the first tick, then per tick one Timer
// and drawsPerTick frames until Timer answers 0, then the held frames. Throws
// RunFailure when the plug-in does not do what the plan says.
void runCommands(Host &host, const RunPlan &plan, const FrameSink &sink);

}  // namespace preview

#endif
