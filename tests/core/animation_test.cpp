// Animation stepping: ticks walk one unit toward the target; a frame at the target ends it.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "effect_state.h"

namespace pixelate {
namespace {

// Runs ops over the state: 'T' is a tick, 'D' a frame's end rule. The trace holds
// "result:blockSize" per tick and "end" or "run" per frame.
std::string trace(EffectState &s, const std::string &ops) {
    // Builds one space-separated entry per op, so "TTDT" after "draw/1,3" gives "1:2 1:3 end 0:3".
    // Any character other than 'T' counts as a frame.
    std::string out;
    for (char op : ops) {
        // The separator goes only between entries, so the trace has no leading or trailing space.
        if (!out.empty()) out += ' ';
        if (op == 'T') {
            // In the expected traces a tick returns 1 while the walk runs, even at the target as
            // in "1:1 1:1". It returns 0 once a frame has ended the walk.
            const int32_t result = stepTowardTarget(s);
            out += std::to_string(result) + ':' + std::to_string(s.blockSize);
        } else {
            // Animation ends only when the block size already equals the target: "draw/3,1"
            // reports "run" after each frame until a tick has reached 1.
            endIfAtTarget(s);
            out += s.animating ? "run" : "end";
        }
    }
    return out;
}

// The command goes to applyMessage, the ops to trace, and expected is the joined trace that should
// come out.
struct Traced {
    const char *name;
    const char *command;
    const char *ops;
    const char *expected;
};

// The int32 extremes check that a tick moves by one from either end of the range without wrapping.
const Traced walks[] = {
    {"CountsDown", "draw/4,1", "TTTTDT", "1:3 1:2 1:1 1:1 end 0:1"},
    {"CountsUp", "draw/1,3", "TTDT", "1:2 1:3 end 0:3"},
    {"SingleSizeHoldsUntilFrame", "draw/5", "TTDT", "1:5 1:5 end 0:5"},
    {"FrameBeforeAnyTickAtTarget", "draw/5", "DT", "end 0:5"},
    {"FramesBetweenTicksOnlyEndAtTarget", "draw/3,1", "DDTDDTDT", "run run 1:2 run run 1:1 end 0:1"},
    {"WalksThroughZeroAndBelow", "draw/1,-2", "TTTDT", "1:0 1:-1 1:-2 end 0:-2"},
    {"StepsFromInt32MinWithoutOverflow", "draw/-2147483648,2147483647", "TT", "1:-2147483647 1:-2147483646"},
    {"StepsFromInt32MaxWithoutOverflow", "draw/2147483647,-2147483648", "TT", "1:2147483646 1:2147483645"},
    {"AtInt32MaxTarget", "draw/2147483647", "TDT", "1:2147483647 end 0:2147483647"},
};

void PrintTo(const Traced &w, std::ostream *os) { *os << w.name; }

class Animation : public testing::TestWithParam<Traced> {};

TEST_P(Animation, Walk) {
    const Traced &w = GetParam();
    // Zero-initialised, so the walk starts out not animating until applyMessage sets it.
    EffectState s{};
    // Copied into a writable string because applyMessage writes terminators into the text it
    // reads.
    std::string command = w.command;
    ASSERT_EQ(applyMessage(s, command.data()), 1);
    EXPECT_EQ(trace(s, w.ops), w.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Animation, testing::ValuesIn(walks),
                         [](const testing::TestParamInfo<Traced> &info) { return std::string(info.param.name); });

TEST(Animation, TimerBeforeAnyCommandChangesNothing) {
    EffectState s{};
    // With no command applied, the state is all zero: ticks return 0 and leave the block size at
    // 0.
    EXPECT_EQ(trace(s, "TT"), "0:0 0:0");
    EXPECT_EQ(s.animating, 0);
}

TEST(Animation, NewCommandRestartsRunningAnimation) {
    EffectState s{};
    // Writable arrays, since applyMessage splits the text in place.
    char first[] = "draw/8,1";
    char second[] = "draw/3,1";
    ASSERT_EQ(applyMessage(s, first), 1);
    EXPECT_EQ(trace(s, "TT"), "1:7 1:6");
    ASSERT_EQ(applyMessage(s, second), 1);
    // The second command restarts from 3, so the first tick gives 2 rather than continuing down
    // from 6.
    EXPECT_EQ(trace(s, "TDTTD"), "1:2 run 1:1 1:1 end");
}

// The walk as hosts plan it: its length, and the block size after any number of ticks,
// against the sizes written out and against what Timer does to the state.
struct Planned {
    const char *name;
    int32_t start;
    int32_t target;
    // The widest walks take 2^32 sizes, more than int32 can count.
    int64_t length;
    int32_t sizes[4];  // after 0, 1, 2 and 3 ticks
};

const Planned planned[] = {
    {"Down", 4, 1, 4, {4, 3, 2, 1}},
    {"Up", 1, 3, 3, {1, 2, 3, 3}},
    {"Held", 5, 5, 1, {5, 5, 5, 5}},
    {"ThroughZero", 1, -2, 4, {1, 0, -1, -2}},
    {"WidestDown", INT32_MAX, INT32_MIN, int64_t{1} << 32, {INT32_MAX, INT32_MAX - 1, INT32_MAX - 2, INT32_MAX - 3}},
    {"WidestUp", INT32_MIN, INT32_MAX, int64_t{1} << 32, {INT32_MIN, INT32_MIN + 1, INT32_MIN + 2, INT32_MIN + 3}},
};

void PrintTo(const Planned &p, std::ostream *os) { *os << p.name; }

class Walked : public testing::TestWithParam<Planned> {};

TEST_P(Walked, LengthAndSizesAreWhatTimerDoes) {
    const Planned &p = GetParam();
    EffectState stepped{};
    stepped.blockSize = p.start;
    stepped.targetBlockSize = p.target;
    stepped.animating = 1;
    // Walk is built straight from the start and target, without going through a command.
    const Walk walk{p.start, p.target};
    EXPECT_EQ(walkLength(walk), p.length);
    // Each pass checks first and steps after, so sizes[0] is compared against the untouched state.
    for (int64_t ticks = 0; ticks < 4; ++ticks, stepTowardTarget(stepped)) {
        EXPECT_EQ(blockSizeAfterTicks(walk, ticks), p.sizes[ticks]) << ticks << " ticks";
        EXPECT_EQ(stepped.blockSize, p.sizes[ticks]) << ticks << " ticks of Timer";
    }
    // The length counts the start size too: "Down" is 4, 3, 2, 1, length 4, and it reaches 1 after
    // 3 ticks.
    EXPECT_EQ(blockSizeAfterTicks(walk, p.length - 1), p.target);
    // Tick counts past the end stay at the target, and negative counts stay at the start.
    EXPECT_EQ(blockSizeAfterTicks(walk, INT64_MAX), p.target);
    EXPECT_EQ(blockSizeAfterTicks(walk, -1), p.start);
}

INSTANTIATE_TEST_SUITE_P(Walks, Walked, testing::ValuesIn(planned),
                         [](const testing::TestParamInfo<Planned> &info) { return std::string(info.param.name); });

// The state sits at its target with animating still 0, so the frame reports "end" and the tick
// returns 0.
TEST(Animation, EndRuleLeavesIdleStateAlone) {
    EffectState s{};
    s.blockSize = 6;
    s.targetBlockSize = 6;
    EXPECT_EQ(trace(s, "DT"), "end 0:6");
}

}  // namespace
}  // namespace pixelate
