/*
 * Reads each command text through reportCommand and lays the commands' frames end to end, so that
 * each command's firstFrame is the sum of the frames of the commands before it. planRun only makes
 * the reports and hands them to planReported, so both give the same plan for the same reports.
 * placeOfFrame reverses the layout: it finds the command holding a frame with a binary search over
 * those back-to-back ranges, then works out ticks and block size from the rhythm.
 */
#include "run_plan.h"

#include <algorithm>

namespace pixelate::tools {

RunPlan planRun(const std::vector<std::string> &commands, int32_t windowWidth, int32_t windowHeight,
                const RunRhythm &rhythm) {
    std::vector<PlannedCommand> reported(commands.size());
    for (size_t c = 0; c < commands.size(); ++c) {
        reported[c].text = commands[c];
        reported[c].report = reportCommand(commands[c].c_str(), windowWidth, windowHeight);
    }
    return planReported(std::move(reported), rhythm);
}

RunPlan planReported(std::vector<PlannedCommand> commands, const RunRhythm &rhythm) {
    RunPlan plan;
    plan.rhythm = rhythm;
    plan.commands = std::move(commands);
    for (PlannedCommand &command : plan.commands) {
        // The running total before this command; a command with 0 frames starts where the next one
        // starts and so never holds a frame.
        command.firstFrame = plan.frames;
        command.frames = framesOfCommand(command.report, rhythm.drawsPerTick, rhythm.heldFrames);
        plan.frames += command.frames;
    }
    return plan;
}

FramePlace placeOfFrame(const RunPlan &plan, int64_t frame) {
    FramePlace place;
    // Each command's frames end where the next one's begin: the first command that ends
    // past the frame holds it.
    const auto holder = std::partition_point(plan.commands.begin(), plan.commands.end(),
                                             [frame](const PlannedCommand &c) { return c.firstFrame + c.frames <= frame; });
    // A negative frame, or one at or past plan.frames, leaves command at -1.
    if (frame < 0 || holder == plan.commands.end()) return place;
    const PlannedCommand &command = *holder;
    const int64_t drawn = frame - command.firstFrame;
    // Frames spent walking block sizes. With walkLength 5 and drawsPerTick 2, drawn 0 to 9 walk
    // (drawn 7 gives ticks 3) and drawn 10 onward are held at ticks 4.
    const int64_t walking = command.report.walkLength * plan.rhythm.drawsPerTick;
    place.command = int32_t(holder - plan.commands.begin());
    place.held = drawn >= walking;
    // Held frames keep the walk's last block size, reached after walkLength - 1 ticks.
    place.ticks = place.held ? command.report.walkLength - 1 : drawn / plan.rhythm.drawsPerTick;
    place.blockSize = blockSizeAfterTicks(command.report, place.ticks);
    return place;
}

std::string blockLabel(int32_t blockSize) {
    std::string label = "block " + std::to_string(blockSize);
    // The suffix is added whenever the core draws the size as a different value.
    if (pixelate::drawnBlockSize(blockSize) != blockSize) label += " (drawn as 1)";
    return label;
}

std::string counted(int64_t count, const std::string &noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace pixelate::tools
