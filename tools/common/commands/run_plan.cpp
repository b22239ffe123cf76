#include "run_plan.h"

namespace pixelate::tools {

RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunRhythm &rhythm) {
    RunPlan plan;
    plan.rhythm = rhythm;
    for (const std::string &text : commands) {
        PlannedCommand command;
        command.text = text;
        command.report = reportCommand(text.c_str(), windowWidth, windowHeight);
        command.firstFrame = plan.frames;
        command.frames = framesOfCommand(command.report, rhythm.drawsPerTick, rhythm.heldFrames);
        plan.frames += command.frames;
        plan.commands.push_back(std::move(command));
    }
    return plan;
}

FramePlace placeOfFrame(const RunPlan &plan, int64_t frame) {
    FramePlace place;
    for (size_t c = 0; c < plan.commands.size(); ++c) {
        const PlannedCommand &command = plan.commands[c];
        if (frame < command.firstFrame || frame >= command.firstFrame + command.frames) continue;
        const int64_t drawn = frame - command.firstFrame;
        const int64_t walking = command.report.walkLength * plan.rhythm.drawsPerTick;
        place.command = int32_t(c);
        place.held = drawn >= walking;
        place.ticks = place.held ? command.report.walkLength - 1 : drawn / plan.rhythm.drawsPerTick;
        place.blockSize = blockSizeAfterTicks(command.report, place.ticks);
        return place;
    }
    return place;
}

std::string blockLabel(int32_t blockSize) {
    std::string label = "block " + std::to_string(blockSize);
    if (pixelate::drawnBlockSize(blockSize) != blockSize) label += " (drawn as 1)";
    return label;
}

std::string counted(int64_t count, const std::string &noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace pixelate::tools
