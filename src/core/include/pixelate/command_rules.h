// What the core makes of a command text, and the rules of the walk and of a frame that
// follow from it, as plain values: the library draws by these functions and the tools
// ask them, so each rule lives here once. No platform header, no allocation.
#ifndef PIXELATE_COMMAND_RULES_H
#define PIXELATE_COMMAND_RULES_H

#include <cstdint>

namespace pixelate {

struct Rect {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

struct ReducedSize {
    int32_t width;
    int32_t height;
};

// Whether Message takes a text, and if not why.
enum class CommandVerdict : int32_t {
    taken = 0,
    noKeyword = 1,   // no "draw"
    noSlash = 2,     // no "/" after the "draw"
    fieldCount = 3,  // 3, 4 or 5 fields: a command has 1, 2 or 6
};

// The block sizes a taken command steps through, one unit per tick from start to end.
struct Walk {
    int32_t startBlockSize;
    int32_t endBlockSize;
};

// One field of a command's field list, as offsets into the text.
struct CommandField {
    int64_t at;         // its first character
    int64_t numberEnd;  // just past the number read; at when the field holds no number (read as 0)
    int64_t end;        // the comma after it; the last field read runs to the end of the text
    int32_t value;      // as read: decimal, one sign, saturated to 32 bits
};

constexpr int32_t maxCommandFields = 6;

// A text as Message reads it in a window of the given size.
struct Command {
    CommandVerdict verdict;
    int32_t fieldCount;     // fields after the "/" (commas + 1); 0 without a field list
    int64_t keywordAt;      // the first "draw"; -1 if none
    int64_t fieldsAt;       // the field list, just after the first "/" that follows it; -1 if none
    int32_t fieldsRead;     // 1, 2 or 6 when taken (text after the sixth field is ignored); 0 when refused
    CommandField fields[maxCommandFields];
    Walk walk;              // 0 to 0 when refused
    Rect region;            // as set: the whole window for 1 or 2 fields; right and bottom fields are inclusive
};

// The keyword a command starts with, matched as it is: case matters ("Draw" is not it).
constexpr char commandKeyword[] = "draw";
constexpr int64_t commandKeywordLength = sizeof commandKeyword - 1;

Command readCommand(const char *text, int32_t windowWidth, int32_t windowHeight);

// White space as the C locale has it, which the field reader skips before a number.
bool isFieldSpace(char c);

// Frames drawn from a taken command until Timer answers 0, drawing once before the first
// tick and once after each: |start - end| + 1.
int64_t walkLength(Walk walk);

// The block size after ticks calls of Timer: one unit per tick toward the end, then no further.
int32_t blockSizeAfterTicks(Walk walk, int64_t ticks);

// The part of the region inside the window (0, 0, windowWidth, windowHeight); width and
// height are 0 when they do not meet.
Rect visibleRegion(const Rect &region, int32_t windowWidth, int32_t windowHeight);

// The block size a frame is drawn at: sizes below 1 draw as 1, the picture unchanged.
int32_t drawnBlockSize(int32_t blockSize);

// The rectangle a frame shrinks the visible region into at a block size: each side divided
// by the drawn block size, truncated. With a side of 0 the region is left as it is; at
// 1 x 1 it is one flat block.
ReducedSize reducedSize(const Rect &visible, int32_t blockSize);

}  // namespace pixelate

#endif
