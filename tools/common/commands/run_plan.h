// A run: command texts passed to the plug-in one after another, each animated to
// its end while the host draws at a fixed rhythm. What each command does, and so
// every frame's place, is known before the first frame from the library's own reader.
#ifndef PIXELATE_TOOLS_RUN_PLAN_H
#define PIXELATE_TOOLS_RUN_PLAN_H

#include <cstdint>
#include <string>
#include <vector>

#include "command_report.h"

namespace pixelate::tools {

// How a host draws: per command, drawsPerTick frames before the first tick and after
// each tick that answers 1, then heldFrames once Timer answers 0.
struct RunRhythm {
    int32_t drawsPerTick = 1;
    int32_t heldFrames = 2;
};

struct PlannedCommand {
    std::string text;
    CommandReport report;
    int64_t firstFrame = 0;  // its first frame's index in the run, from 0
    int64_t frames = 0;      // 0 when Message refuses the text
};

struct RunPlan {
    RunRhythm rhythm;
    std::vector<PlannedCommand> commands;  // in the order given, refused ones too
    int64_t frames = 0;
};

// What each command does in a window of the given size and which frames it draws.
RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunRhythm &rhythm);

// The same run from commands whose text and report are already made (each report
// reportCommand's for its text and the window): a host that keeps reports of texts it
// has seen plans a changed list without reading the unchanged texts again.
RunPlan planReported(std::vector<PlannedCommand> commands, const RunRhythm &rhythm);

// Where a frame of the run stands: its command, the Timer ticks before it since
// that command's Message, and the block size stepped to.
struct FramePlace {
    int32_t command = -1;  // -1 when the run has no such frame
    int64_t ticks = 0;
    bool held = false;  // drawn after Timer answered 0
    int32_t blockSize = 0;
};
FramePlace placeOfFrame(const RunPlan &plan, int64_t frame);

// "block 12", or "block 0 (drawn as 1)" for sizes the library draws as 1.
std::string blockLabel(int32_t blockSize);

// "1 frame", "2 frames": the count and the noun, made plural with an "s" but for 1.
std::string counted(int64_t count, const std::string &noun);

}  // namespace pixelate::tools

#endif
