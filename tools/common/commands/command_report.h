// What the library makes of a command text, learnt from the core's command rules:
// whether the text is taken, the walk of block sizes, the
// region, and what the text does that it may not look like it does. For hosts
// that show commands to the people who write them (the preview, the playground).
#ifndef PIXELATE_TOOLS_COMMAND_REPORT_H
#define PIXELATE_TOOLS_COMMAND_REPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "pixelate/command_rules.h"

namespace pixelate::tools {

using pixelate::CommandVerdict;

// Bits of CommandReport::warnings: a taken text that does something else than it seems to.
// Lines come in this order.
enum Warning : uint32_t {
    warnTextBeforeKeyword = 1u << 0,  // characters before "draw", which the reader skips ("redraw/4")
    warnTextBeforeSlash = 1u << 1,    // characters between "draw" and the "/", which it skips too
    warnIgnoredText = 1u << 2,        // characters after a field's number, which the reader skips
    warnRegionEmpty = 1u << 3,        // a width or height of 0 or below: frames are left unchanged
    warnRegionOutside = 1u << 4,      // the region misses the window: frames are left unchanged
    warnBlockBelowOne = 1u << 5,      // block sizes below 1, drawn as 1
    warnRegionUnchanged = 1u << 6,    // block sizes of the walk at which frames leave the region as it is
    warnRegionFlat = 1u << 7,         // block sizes of the walk at which the region is one flat block
    warnCommentLook = 1u << 8,        // a "#" inside a command: only a line starting with one is a comment
    noteRegionClipped = 1u << 9,      // the region reaches past the window: frames change its part inside
};
constexpr uint32_t allWarnings = 0x3ff;
// The bits that are notes: what a text does, said plainly, with nothing likely amiss.
constexpr uint32_t noteBits = noteRegionClipped;
constexpr bool isNote(Warning warning) { return (warning & noteBits) != 0; }

struct CommandReport {
    int32_t taken = 0;  // 1 if Message takes the text, else 0
    // The core's reading of the text: its verdict, fields, walk and region as set (in window
    // pixels). The walk and the region are 0 when refused.
    pixelate::Command command{CommandVerdict::noKeyword, 0, -1, -1, 0, {}, {0, 0}, {0, 0, 0, 0}};
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    pixelate::Rect visible{0, 0, 0, 0};  // the part of the region inside the window, which frames change;
                                         // 0 x 0 when the region misses the window or is empty
    int64_t walkLength = 0;  // block sizes the animation draws, start to end; 0 when refused
    uint32_t warnings = 0;   // Warning bits
    // Skipped texts, each as shownText gives it.
    std::string ignoredText;  // the first text the reader skips after a number, up to the end of its field
    std::string textBeforeKeyword;  // what the reader skips before "draw", white space trimmed
    std::string textBeforeSlash;    // ... and between "draw" and the "/"
    std::string keywordOtherCase;   // a refused text's keyword written in another case ("Draw"), or empty
    // What the core's reduced size of the visible region says, whatever the walk: from
    // unchangedFrom up frames leave the region as it is (0: no such block size); from
    // flatFrom to flatTo (2 or more; 0 if none) it is one flat block.
    int32_t unchangedFrom = 0;
    int32_t flatFrom = 0;
    int32_t flatTo = 0;
    // Where things are in the text, from 0; -1 where there is no such thing (the keyword
    // and the field list: command.keywordAt, command.fieldsAt).
    int64_t regionAt = -1;             // the left edge's field (six-field form)
    int64_t ignoredTextAt = -1;
    int64_t textBeforeKeywordAt = -1;
    int64_t textBeforeSlashAt = -1;
    int64_t keywordOtherCaseAt = -1;
    int64_t commentMarkAt = -1;  // the "#" of warnCommentLook
};

// What Message does with text in a window of the given size; the text is not changed.
CommandReport reportCommand(const char *text, int32_t windowWidth, int32_t windowHeight);

// The block size of a taken command's walk after ticks calls of Timer.
int32_t blockSizeAfterTicks(const CommandReport &report, int64_t ticks);

// Frames a host draws for a taken command when it calls Draw drawsPerTick times
// per tick (and as often before the first) and heldFrames times after Timer
// answers 0: drawsPerTick per block size of the walk, then heldFrames.
int64_t framesOfCommand(const CommandReport &report, int32_t drawsPerTick, int32_t heldFrames);

// One line, without a newline, saying why the text is refused ("it has no \"draw\"")
// or what a warning means ("the library ignores ';1' after a number").
std::string refusalText(const CommandReport &report);
std::string warningText(const CommandReport &report, Warning warning);
// The column, from 1, a refusal or a warning points at in the text: the skipped text,
// the field it is about, or 1.
int64_t refusalColumn(const CommandReport &report);
int64_t warningColumn(const CommandReport &report, Warning warning);
// The report's warnings (notes left out), one line each, lowest bit first; and its notes.
std::vector<std::string> warningTexts(const CommandReport &report);
std::vector<std::string> noteTexts(const CommandReport &report);
// How many lines those two give, without making them.
int32_t warningCount(const CommandReport &report);
int32_t noteCount(const CommandReport &report);

// How many of the first bytes of text, at most limit, end on a whole UTF-8 character:
// where a long text is cut to be shown by its start.
size_t wholeCharactersWithin(const std::string &text, size_t limit);

// A text as a message quotes it: its first 60 bytes, on a whole character, and "…"
// when longer; each byte that is no part of valid UTF-8, and each control character
// but tab, as \xNN, so that a terminal or an editor shows the message as text.
std::string shownText(const std::string &text);

// "draw/16,1" or "draw/16,1,100,50,299,149": what a taken text sets, as the library reads it.
std::string commandAsRead(const CommandReport &report);

}  // namespace pixelate::tools

#endif
