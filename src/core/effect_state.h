// The one record of the effect and the platform-free functions over it.
#ifndef PIXELATE_CORE_EFFECT_STATE_H
#define PIXELATE_CORE_EFFECT_STATE_H

#include <cstdint>

#include "pixelate.h"

namespace pixelate {

// Which source column or row each destination column or row of one axis of a copy takes,
// as GDI answered a probe of that copy; kept until a copy of other sizes is asked about.
struct MappingTable {
    int32_t position;   // the first source and destination offset of the axis
    int32_t srcExtent;  // 0: nothing asked yet
    int32_t dstExtent;
    uint8_t valid;        // GDI wrote every entry, each inside the source
    uint8_t followsRule;  // and the entries are the exact scaler's own rule
};

// The copies Draw makes itself where the host's surface is a DIB section: what was
// learnt at Initialize about both surfaces, and the probe surfaces that ask GDI its
// mapping (columns: source and tables; rows: source and tables). hostBitmap is null
// when Draw always goes through GDI.
enum : int32_t { kColumnSource, kColumnTables, kRowSource, kRowTables, kProbeSurfaces };
enum : int32_t { kShrinkColumns, kShrinkRows, kEnlargeColumns, kEnlargeRows, kMappingTables };
struct OwnCopies {
    void *hostBitmap;
    void *hostBits;
    uint8_t *hostTop;   // the top row's first byte
    int64_t hostRowBytes;  // negative for bottom-up rows
    int32_t hostWidth;
    int32_t hostHeight;
    int32_t bitsPerPixel;
    uint8_t *workTop;
    int64_t workRowBytes;
    void *probeDC[kProbeSurfaces];
    void *probeBitmap[kProbeSurfaces];
    uint32_t *probeBits[kProbeSurfaces];
    MappingTable tables[kMappingTables];
};

// Zero-filled at load: nothing bound, block sizes 0, no animation.
struct EffectState {
    PixelateGetWindowSizeFn getWindowSize;
    PixelateGetSrcDCFn getSrcDC;
    int32_t windowWidth;   // as reported at Initialize; later changes are not seen
    int32_t windowHeight;
    void *sourceDC;        // HDC of the host's frame surface: read and overwritten
    void *workDC;          // HDC of our windowWidth x windowHeight work surface
    void *workBitmap;      // the work surface's bitmap, kept so a new Initialize can free it
    int32_t blockSize;     // current block edge; values below 1 are drawn as 1
    int32_t targetBlockSize;
    int32_t regionLeft;    // the processed rectangle, as the last command set it
    int32_t regionTop;
    int32_t regionWidth;
    int32_t regionHeight;
    uint8_t animating;     // set by a taken command, cleared by a frame drawn at the target
    OwnCopies ownCopies;
};

// White space as the C locale has it, which the field reader skips before a number.
bool isFieldSpace(char c);

// Reads a decimal field as the C library reads a long in base 10 in the C locale
// (white space, one sign, digits), saturated to the signed 32-bit range.
int32_t readField(const char *text);

// readField, also setting *end to the first character it did not read: the text
// after the number, which the command reader ignores.
int32_t readField(const char *text, const char **end);

// Width of the span from first to last, both inclusive, saturated to 32 bits.
int32_t inclusiveExtent(int32_t first, int32_t last);

// Region (0, 0, windowWidth, windowHeight).
void selectWholeWindow(EffectState &state);

struct Rect {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// The part of the region inside the window (0, 0, windowWidth, windowHeight);
// width and height are 0 when they do not meet.
Rect visibleRegion(const EffectState &state);

// The block size a frame is drawn at: sizes below 1 draw as 1, the picture unchanged.
int32_t drawnBlockSize(int32_t blockSize);
int32_t drawnBlockSize(const EffectState &state);

// The rectangle of the work surface a frame shrinks the visible region into at a block
// size: each side divided by the drawn block size, truncated. With a side of 0 the
// region is left as it is; at 1 x 1 it is one flat block.
struct ReducedSize {
    int32_t width;
    int32_t height;
};
ReducedSize reducedSize(const Rect &visible, int32_t blockSize);

// The field list of a command: the text after the first "/" that follows the
// first "draw"; null if there is none.
char *findFieldList(char *text);
const char *findFieldList(const char *text);

// Whether Message takes a text, and if not why.
enum class CommandVerdict : int32_t {
    taken = 0,
    noKeyword = 1,   // no "draw"
    noSlash = 2,     // no "/" after the "draw"
    fieldCount = 3,  // 3, 4 or 5 fields: a command has 1, 2 or 6
};

struct CommandCheck {
    CommandVerdict verdict;
    int32_t fieldCount;  // fields after the "/" (commas + 1); 0 without a field list
};

// What applyMessage would say to text, without writing anything.
CommandCheck checkCommand(const char *text);

// Applies the draw command in text, if any, splitting text in place.
// Returns 1 if a command was taken, 0 (state and text untouched) otherwise.
int32_t applyMessage(EffectState &state, char *text);

// One tick: 1 and a step toward the target while animating, else 0 and no change.
int32_t stepTowardTarget(EffectState &state);

// Called after every frame: a frame drawn at the target ends the animation.
void endIfAtTarget(EffectState &state);

// The walk a taken command starts, for hosts that plan their frames: the frames drawn
// from the command until Timer answers 0, drawing once before the first tick and once
// after each tick (|blockSize - targetBlockSize| + 1), and the block size after ticks
// calls of Timer (ticks >= 0), as stepTowardTarget steps it.
int64_t walkLength(const EffectState &state);
int32_t blockSizeAfterTicks(const EffectState &state, int64_t ticks);

}  // namespace pixelate

#endif
