// What the library makes of a command text, learnt from its own command reader
// run on a scratch state: whether the text is taken, the walk of block sizes, the
// region, and what the text does that it may not look like it does. For hosts
// that show commands to the people who write them (the preview, the playground).
// Plain C++: no file, no thread, no exception.
#ifndef PIXELATE_TOOLS_COMMAND_REPORT_H
#define PIXELATE_TOOLS_COMMAND_REPORT_H

#include <stdint.h>

namespace pixelate::tools {

// Why Message does not take a text.
enum class Refusal : int32_t {
    none = 0,        // taken
    noKeyword = 1,   // no "draw"
    noSlash = 2,     // no "/" after the "draw"
    fieldCount = 3,  // 3, 4 or 5 fields: a command has 1, 2 or 6
};

// Bits of CommandReport::warnings: a taken text that does something else than it seems to.
enum Warning : uint32_t {
    warnIgnoredText = 1u << 0,        // characters after a field's number, which the reader skips
    warnRegionEmpty = 1u << 1,        // a width or height of 0 or below: frames are left unchanged
    warnRegionOutside = 1u << 2,      // the region misses the window: frames are left unchanged
    warnBlockCoversRegion = 1u << 3,  // a block size at least the region's width and height
    warnBlockBelowOne = 1u << 4,      // block sizes below 1, drawn as 1
};
constexpr uint32_t allWarnings = 0x1f;

struct CommandReport {
    int32_t taken;       // 1 if Message takes the text, else 0
    Refusal refusal;
    int32_t fieldCount;  // fields after the "/" (commas + 1); 0 without a field list
    int32_t windowWidth;
    int32_t windowHeight;
    // What a taken command sets; 0 when refused.
    int32_t startBlockSize;
    int32_t endBlockSize;
    int32_t regionLeft;  // the region as set, in window pixels
    int32_t regionTop;
    int32_t regionWidth;
    int32_t regionHeight;
    int32_t visibleLeft;  // the part of the region inside the window, which frames change
    int32_t visibleTop;
    int32_t visibleWidth;  // 0 when the region misses the window or is empty
    int32_t visibleHeight;
    int64_t walkSteps;  // block sizes the animation draws, start to end: |start - end| + 1
    uint32_t warnings;  // Warning bits
    int32_t ignoredOffset;  // the first ignored text: its offset in the text, -1 if none
    int32_t ignoredLength;  // and its length, up to the end of its field
    int32_t flatBlockSize;  // the smallest block size at least the visible region's width and height
};

// What Message does with text in a window of the given size. The text is not
// changed: the library's reader runs on a copy and a scratch state.
CommandReport reportCommand(const char *text, int32_t windowWidth, int32_t windowHeight);

// The block size at step (from 0) of a taken command's walk, one unit per tick.
int32_t blockSizeAtStep(const CommandReport &report, int64_t step);

// The block size a frame is drawn at: sizes below 1 draw as 1.
int32_t drawnBlockSize(int32_t blockSize);

// Frames a host draws for a taken command when it calls Draw drawsPerTick times
// per tick (and once per tick before the first) and heldFrames times after Timer
// answers 0: drawsPerTick per step of the walk, then heldFrames.
int64_t framesOfCommand(const CommandReport &report, int32_t drawsPerTick, int32_t heldFrames);

// One line, without a newline, saying why the text is refused or what a warning
// means, such as "the library ignores ';1' after a number". Written into out and
// terminated when size > 0; returns the length of the whole line, as snprintf.
int32_t describeRefusal(const CommandReport &report, char *out, int32_t size);
int32_t describeWarning(const CommandReport &report, const char *text, Warning warning, char *out, int32_t size);

}  // namespace pixelate::tools

#endif
