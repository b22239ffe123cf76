// A run's frames as a host draws them: per command, drawsPerTick frames per block
// size of the walk, then the held frames; refused commands draw none.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_plan.h"

namespace pixelate::tools {
namespace {

struct Place {
    int64_t frame;
    int32_t command;
    int64_t ticks;
    bool held;
    int32_t blockSize;
};

// draw/3,1 walks block sizes 3, 2 and 1 at two frames each, then one held frame: 3×2+1 = 7 frames.
// The refused "hello" draws none, so draw/0 starts at frame 7, and its one size plus a held frame
// end the run at 10.
TEST(RunPlan, PlacesEveryFrame) {
    const RunPlan plan = planRun({"draw/3,1", "hello", "draw/0"}, 640, 480, RunRhythm{2, 1});
    ASSERT_EQ(plan.commands.size(), 3u);
    EXPECT_EQ(plan.commands[0].frames, 7);
    EXPECT_EQ(plan.commands[1].frames, 0);
    EXPECT_EQ(plan.commands[2].firstFrame, 7);
    EXPECT_EQ(plan.frames, 10);
    // Frames at or past the end (10) or before the start (-1) belong to no command, shown as -1.
    // Ticks count the block sizes already drawn within the command.
    const Place places[] = {
        {0, 0, 0, false, 3}, {1, 0, 0, false, 3}, {2, 0, 1, false, 2}, {5, 0, 2, false, 1}, {6, 0, 2, true, 1},
        {7, 2, 0, false, 0}, {8, 2, 0, false, 0}, {9, 2, 0, true, 0},  {10, -1, 0, false, 0}, {-1, -1, 0, false, 0},
    };
    for (const Place &p : places) {
        const FramePlace place = placeOfFrame(plan, p.frame);
        EXPECT_EQ(place.command, p.command) << "frame " << p.frame;
        EXPECT_EQ(place.ticks, p.ticks) << "frame " << p.frame;
        EXPECT_EQ(place.held, p.held) << "frame " << p.frame;
        EXPECT_EQ(place.blockSize, p.blockSize) << "frame " << p.frame;
    }
}

// A host that keeps reports plans from them: the same frames as reading every text.
TEST(RunPlan, FromKeptReportsAsFromTexts) {
    // The texts include a refused command, a region and a block size of 0, so both plans must
    // agree on every kind of command.
    const std::vector<std::string> texts = {"draw/9,2", "hello", "draw/4,1,0,0,9,9", "draw/0", "draw/2"};
    const RunPlan read = planRun(texts, 320, 200, RunRhythm{1, 3});
    std::vector<PlannedCommand> kept;
    for (const std::string &text : texts) kept.push_back(PlannedCommand{text, reportCommand(text.c_str(), 320, 200)});
    const RunPlan planned = planReported(kept, RunRhythm{1, 3});
    ASSERT_EQ(planned.commands.size(), read.commands.size());
    EXPECT_EQ(planned.frames, read.frames);
    for (size_t c = 0; c < texts.size(); ++c) {
        EXPECT_EQ(planned.commands[c].firstFrame, read.commands[c].firstFrame) << texts[c];
        EXPECT_EQ(planned.commands[c].frames, read.commands[c].frames) << texts[c];
    }
}

// Sizes of 1 and up are labelled plainly. Zero and negative sizes carry the note, since they are
// drawn as block 1.
TEST(BlockLabel, SaysWhenASizeIsDrawnAsOne) {
    EXPECT_EQ(blockLabel(12), "block 12");
    EXPECT_EQ(blockLabel(1), "block 1");
    EXPECT_EQ(blockLabel(0), "block 0 (drawn as 1)");
    EXPECT_EQ(blockLabel(-5), "block -5 (drawn as 1)");
}

}  // namespace
}  // namespace pixelate::tools
