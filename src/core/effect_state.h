// The one record of the effect and the functions over it; private to the library.
// Everything a tool may ask about commands is in pixelate/command_rules.h.
#ifndef PIXELATE_CORE_EFFECT_STATE_H
#define PIXELATE_CORE_EFFECT_STATE_H

#include <cstdint>

#include "pixelate.h"
#include "pixelate/command_rules.h"

namespace pixelate {

// Zero-filled at load: nothing bound, block sizes 0, no animation.
struct EffectState {
    PixelateGetWindowSizeFn getWindowSize;
    PixelateGetSrcDCFn getSrcDC;
    int32_t windowWidth;   // as reported at Initialize; later changes are not seen
    int32_t windowHeight;
    void *sourceDC;        // HDC of the host's frame surface: read and overwritten
    void *workDC;          // HDC of our windowWidth x windowHeight work surface
    int32_t blockSize;     // current block edge; values below 1 are drawn as 1
    int32_t targetBlockSize;
    int32_t regionLeft;    // the processed rectangle, as the last command set it
    int32_t regionTop;
    int32_t regionWidth;
    int32_t regionHeight;
    uint8_t animating;     // set by a taken command, cleared by a frame drawn at the target
};

// Reads a decimal field as the C library reads a long in base 10 in the C locale
// (white space, one sign, digits), saturated to the signed 32-bit range; sets *end, when
// end is not null, to the first character it did not read: the text after the number,
// which the command reader ignores.
int32_t readField(const char *text, const char **end);

// Width of the span from first to last, both inclusive, saturated to 32 bits.
int32_t inclusiveExtent(int32_t first, int32_t last);

// Region (0, 0, windowWidth, windowHeight).
void selectWholeWindow(EffectState &state);

// The region as one rectangle, read and set in one place: the record keeps four fields.
Rect regionOf(const EffectState &state);
void setRegion(EffectState &state, const Rect &region);

// The state's region inside its window, and its block size as drawn.
Rect visibleRegion(const EffectState &state);
int32_t drawnBlockSize(const EffectState &state);

// Applies the draw command in text, if any, splitting text in place at the commas it reads.
// Returns 1 if a command was taken, 0 (state and text untouched) otherwise.
int32_t applyMessage(EffectState &state, char *text);

// One tick: 1 and a step toward the target while animating, else 0 and no change.
int32_t stepTowardTarget(EffectState &state);

// Called after every frame: a frame drawn at the target ends the animation.
void endIfAtTarget(EffectState &state);

}  // namespace pixelate

#endif
