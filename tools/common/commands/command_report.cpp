/*
 * Explains what the library's command reader makes of a text, for people who write commands.
 * reportCommand has readCommand parse the text once, records on a refusal where a keyword in
 * another case stands, and on a taken text gathers the visible region, the walk length, the
 * skipped texts, any '#' and the region and block-size warnings. Those warnings rest on binary
 * searches over the core's reducedSize, giving the block sizes at which the region is unchanged or
 * one flat block. The text and column functions read only the finished report; shownText escapes
 * and shortens quoted text so each warning stays one readable line.
 */
#include "command_report.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>

namespace pixelate::tools {

namespace {

// Text the reader skips: where its first character that is not white space is, and the
// text from there with trailing white space trimmed; at -1 and empty if it is all space.
// A long text is quoted by its start and "…": a warning stays a line to read.
struct Skipped {
    // Offset from the start of the whole text, so it can later become a column.
    int64_t at = -1;
    std::string text;
};

// A byte budget, not a character count; wholeCharactersWithin keeps the cut on a character
// boundary.
constexpr size_t quotedBytes = 60;

// Offsets are measured from base while only from..to is searched, so callers can scan a slice and
// still report positions in the whole text.
Skipped skippedText(const char *base, const char *from, const char *to) {
    for (const char *p = from; p < to; ++p) {
        if (pixelate::isFieldSpace(*p)) continue;
        const char *last = to;
        while (last > p && pixelate::isFieldSpace(last[-1])) --last;
        return Skipped{p - base, shownText(std::string(p, last))};
    }
    return Skipped{};
}

// The first text the reader skips after a field's number, up to the end of that field.
Skipped findIgnoredText(const char *text, const pixelate::Command &command) {
    // Only the fields the reader actually read are searched, each from where its number ended to
    // where the field ends.
    for (int32_t i = 0; i < command.fieldsRead; ++i) {
        const pixelate::CommandField &field = command.fields[i];
        const Skipped ignored = skippedText(text, text + field.numberEnd, text + field.end);
        if (ignored.at >= 0) return ignored;
    }
    return Skipped{};
}

// The smallest block size from 1 up at which holds(reduced size) is true, for a
// property that stays true for every larger size; 0 if none is.
template <typename Holds>
int32_t firstBlockSizeWhere(const pixelate::Rect &visible, Holds holds) {
    // The search keeps the rule that holds is false below low and true at high; the monotone
    // property lets each test discard half the range.
    int64_t low = 1;
    // The start of high is one past INT32_MAX, so it is never tested and stands for no size at
    // all.
    int64_t high = int64_t{INT32_MAX} + 1;  // past every block size: none holds
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (holds(pixelate::reducedSize(visible, int32_t(middle)))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    // A search that never found the property ends at that sentinel and returns 0.
    return low > INT32_MAX ? 0 : int32_t(low);
}

// The block sizes at which frames leave the visible region as it is (a reduced side of 0)
// and at which it is one flat block (reduced to 1 x 1), as the core reduces it.
void findBlockRanges(CommandReport &report) {
    const pixelate::Rect visible{report.visible.left, report.visible.top, report.visible.width, report.visible.height};
    // An empty visible region leaves both ranges as they are, so no unchanged or flat warning can
    // follow.
    if (visible.width <= 0 || visible.height <= 0) return;
    report.unchangedFrom =
        firstBlockSizeWhere(visible, [](pixelate::ReducedSize r) { return r.width == 0 || r.height == 0; });
    const int32_t atMostOne =
        firstBlockSizeWhere(visible, [](pixelate::ReducedSize r) { return r.width <= 1 && r.height <= 1; });
    // Sizes below unchangedFrom still change the region; with no such bound every size up to
    // INT32_MAX does.
    const int32_t lastDrawn = report.unchangedFrom == 0 ? INT32_MAX : report.unchangedFrom - 1;
    // Block size 1 is the picture itself, also for a region of one pixel.
    const int32_t first = atMostOne < 2 ? 2 : atMostOne;
    // For example atMostOne 300 and unchangedFrom 301 give flatFrom and flatTo both 300; a range
    // whose start passes lastDrawn is left out.
    if (atMostOne != 0 && first <= lastDrawn) {
        report.flatFrom = first;
        report.flatTo = lastDrawn;
    }
}

// The drawn block sizes of the walk, smallest and largest.
int32_t lowestDrawn(const CommandReport &report) {
    // The smaller end of the walk, as drawn, so the bounds below compare with sizes that frames
    // really use.
    return pixelate::drawnBlockSize(report.command.walk.startBlockSize < report.command.walk.endBlockSize ? report.command.walk.startBlockSize
                                                                                : report.command.walk.endBlockSize);
}
int32_t highestDrawn(const CommandReport &report) {
    return pixelate::drawnBlockSize(report.command.walk.startBlockSize < report.command.walk.endBlockSize ? report.command.walk.endBlockSize
                                                                                : report.command.walk.startBlockSize);
}

int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

void findRegionWarnings(CommandReport &report) {
    // The three region cases exclude each other, and the clipped case is a note, not a warning.
    if (report.command.region.width <= 0 || report.command.region.height <= 0) {
        report.warnings |= warnRegionEmpty;
    } else if (report.visible.width == 0) {
        report.warnings |= warnRegionOutside;
    } else if (report.visible.width != report.command.region.width || report.visible.height != report.command.region.height) {
        report.warnings |= noteRegionClipped;
    }
    const int32_t low = report.command.walk.startBlockSize < report.command.walk.endBlockSize ? report.command.walk.startBlockSize : report.command.walk.endBlockSize;
    if (pixelate::drawnBlockSize(low) != low) report.warnings |= warnBlockBelowOne;
    // Must run before the two checks below, which read unchangedFrom, flatFrom and flatTo.
    findBlockRanges(report);
    // The walk reaches the unchanged range when its largest drawn size is at or past the bound.
    if (report.unchangedFrom != 0 && highestDrawn(report) >= report.unchangedFrom)
        report.warnings |= warnRegionUnchanged;
    // The flat range and the walk's drawn sizes overlap: flat 300..300 with a walk 1..400 gives
    // larger(300, 1) = 300 <= smaller(300, 400) = 300.
    if (report.flatFrom != 0 &&
        larger(report.flatFrom, lowestDrawn(report)) <= smaller(report.flatTo, highestDrawn(report)))
        report.warnings |= warnRegionFlat;
}

template <typename... Values>
std::string format(const char *pattern, Values... values) {
    const int length = std::snprintf(nullptr, 0, pattern, values...);
    if (length <= 0) return std::string();
    std::string line(size_t(length), '\0');
    std::snprintf(line.data(), line.size() + 1, pattern, values...);
    return line;
}

// "the 300x20 region", or its part inside the window when the window cuts it.
std::string regionName(const CommandReport &report) {
    // The region counts as whole only when the window leaves all four of its values as set.
    const bool whole = report.visible.left == report.command.region.left && report.visible.top == report.command.region.top &&
                       report.visible.width == report.command.region.width && report.visible.height == report.command.region.height;
    return format(whole ? "the %dx%d region" : "the region's %dx%d inside the window", int(report.visible.width),
                  int(report.visible.height));
}

std::string unchangedText(const CommandReport &report) {
    const int from = int(report.unchangedFrom);
    std::string line = format("from block %d up ", from) + regionName(report) + " is left unchanged: ";
    // The whole walk lies at or past the bound, so no frame changes the region.
    if (lowestDrawn(report) >= from) return line + "every frame of it shows the plain picture";
    // The walk crosses the bound: going down it ends below it, going up it ends above.
    if (report.command.walk.startBlockSize > report.command.walk.endBlockSize)
        return line + format("the frames show the plain picture until block %d", from - 1);
    return line + format("the frames show the plain picture from block %d on", from);
}

std::string flatText(const CommandReport &report) {
    // The same overlap that set warnRegionFlat, so first never exceeds last here.
    const int first = int(larger(report.flatFrom, lowestDrawn(report)));
    const int last = int(smaller(report.flatTo, highestDrawn(report)));
    const std::string blocks = first == last ? format("at block %d ", first) : format("at blocks %d to %d ", first, last);
    return blocks + regionName(report) + " is one flat block of a single colour";
}

// Offsets start at 0 and columns at 1; a missing offset (-1) points at column 1.
int64_t columnOf(int64_t at) { return at < 0 ? 1 : at + 1; }

// The first place the keyword stands in another case ("Draw", "DRAW"); -1 if none.
int64_t keywordInOtherCase(const char *text) {
    // Folds only ASCII capitals, so the match compares against commandKeyword as it is stored.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const char *p = text; *p != '\0'; ++p) {
        int64_t i = 0;
        while (i < pixelate::commandKeywordLength && p[i] != '\0' && lower(p[i]) == pixelate::commandKeyword[i]) ++i;
        if (i == pixelate::commandKeywordLength) return p - text;
    }
    return -1;
}

}  // namespace

CommandReport reportCommand(const char *text, int32_t windowWidth, int32_t windowHeight) {
    CommandReport report;
    report.windowWidth = windowWidth;
    report.windowHeight = windowHeight;
    report.command = pixelate::readCommand(text, windowWidth, windowHeight);
    const pixelate::Command &command = report.command;
    // A null text gets no case search; refusals other than noKeyword never need one.
    if (command.verdict == CommandVerdict::noKeyword && text != nullptr) {
        report.keywordOtherCaseAt = keywordInOtherCase(text);
        if (report.keywordOtherCaseAt >= 0)
            report.keywordOtherCase.assign(text + report.keywordOtherCaseAt, size_t(pixelate::commandKeywordLength));
    }
    if (command.verdict != CommandVerdict::taken) return report;

    report.taken = 1;
    // Only a six-field command has a region of its own; its third field is where the region
    // begins.
    if (command.fieldsRead == pixelate::maxCommandFields) report.regionAt = command.fields[2].at;
    report.visible = pixelate::visibleRegion(command.region, windowWidth, windowHeight);
    report.walkLength = pixelate::walkLength(command.walk);

    // Everything before the keyword is text the reader passes over on its way to the keyword.
    const Skipped before = skippedText(text, text, text + report.command.keywordAt);
    report.textBeforeKeyword = before.text;
    report.textBeforeKeywordAt = before.at;
    if (before.at >= 0) report.warnings |= warnTextBeforeKeyword;
    // The search starts after the keyword and stops one character before the field list.
    const Skipped between =
        skippedText(text, text + report.command.keywordAt + pixelate::commandKeywordLength, text + report.command.fieldsAt - 1);
    report.textBeforeSlash = between.text;
    report.textBeforeSlashAt = between.at;
    if (between.at >= 0) report.warnings |= warnTextBeforeSlash;
    const Skipped ignored = findIgnoredText(text, command);
    report.ignoredText = ignored.text;
    report.ignoredTextAt = ignored.at;
    if (ignored.at >= 0) report.warnings |= warnIgnoredText;
    // A comment is a whole line starting with "#": one further on is text the library reads or skips.
    const char *mark = std::strchr(text, '#');
    if (mark != nullptr) {
        report.commentMarkAt = mark - text;
        report.warnings |= warnCommentLook;
    }
    // Runs last because it reads the visible region and the walk set above.
    findRegionWarnings(report);
    return report;
}

int32_t blockSizeAfterTicks(const CommandReport &report, int64_t ticks) {
    // Only the walk's two ends go to the library, which gives the block size after that many
    // ticks.
    return pixelate::blockSizeAfterTicks(pixelate::Walk{report.command.walk.startBlockSize, report.command.walk.endBlockSize}, ticks);
}

int64_t framesOfCommand(const CommandReport &report, int32_t drawsPerTick, int32_t heldFrames) {
    if (report.taken == 0) return 0;
    // A refused text draws no frames, not even the held ones.
    return report.walkLength * drawsPerTick + heldFrames;
}

std::string refusalText(const CommandReport &report) {
    switch (report.command.verdict) {
        case CommandVerdict::taken: return "it is taken";
        case CommandVerdict::noKeyword:
            // A keyword found in another case is quoted as the text wrote it, to show why the
            // reader missed it.
            if (!report.keywordOtherCase.empty())
                return "it has no \"draw\": case matters, and '" + report.keywordOtherCase + "' is not \"draw\"";
            return "it has no \"draw\"";
        case CommandVerdict::noSlash: return "no \"/\" follows \"draw\"";
        case CommandVerdict::fieldCount:
            return format("it has %d fields; a command has 1, 2 or 6", int(report.command.fieldCount));
    }
    return std::string();
}

std::string warningText(const CommandReport &report, Warning warning) {
    // Computed in 64 bits before narrowing, so a large left or top plus its side cannot overflow
    // midway.
    const int right = int(int64_t{report.command.region.left} + report.command.region.width - 1);
    const int bottom = int(int64_t{report.command.region.top} + report.command.region.height - 1);
    switch (warning) {
        case warnTextBeforeKeyword:
            return "the library skips '" + report.textBeforeKeyword + "' before \"draw\"";
        case warnTextBeforeSlash:
            return "the library skips '" + report.textBeforeSlash + "' between \"draw\" and \"/\"";
        case warnIgnoredText:
            // One field read: the walk has a single block size.
            if (report.command.fieldCount == 1)
                return "the library ignores '" + report.ignoredText + "' after a number: " +
                       format("the command has one block size and stays at block %d for good",
                              int(report.command.walk.startBlockSize));
            return "the library ignores '" + report.ignoredText + "' after a number";
        case warnRegionEmpty:
            return format("the region %d,%d to %d,%d is empty (%dx%d): the picture is left unchanged",
                          int(report.command.region.left), int(report.command.region.top), right, bottom, int(report.command.region.width),
                          int(report.command.region.height));
        case warnRegionOutside:
            return format("the region %d,%d to %d,%d misses the %dx%d window: the picture is left unchanged",
                          int(report.command.region.left), int(report.command.region.top), right, bottom, int(report.windowWidth),
                          int(report.windowHeight));
        case warnBlockBelowOne:
            return "block sizes below 1 are drawn as 1: the picture unchanged";
        case warnRegionUnchanged:
            return unchangedText(report);
        case warnRegionFlat:
            return flatText(report);
        case warnCommentLook:
            // commandAsRead shows the values the reader took, which reveals what the '#' and what
            // follows it did not stop.
            return "only a line starting with '#' is a comment: this line runs as " + commandAsRead(report);
        case noteRegionClipped:
            // The visible corners are the right and bottom pixels inside the window, inclusive
            // like the region's.
            return format("the region %d,%d to %d,%d reaches past the %dx%d window: frames change only %d,%d to %d,%d",
                          int(report.command.region.left), int(report.command.region.top), right, bottom, int(report.windowWidth),
                          int(report.windowHeight), int(report.visible.left), int(report.visible.top),
                          int(report.visible.left + report.visible.width - 1),
                          int(report.visible.top + report.visible.height - 1));
    }
    return std::string();
}

int64_t refusalColumn(const CommandReport &report) {
    switch (report.command.verdict) {
        case CommandVerdict::noKeyword:
            // Points at the keyword found in another case, or at column 1 when there is none.
            return columnOf(report.keywordOtherCaseAt);
        case CommandVerdict::noSlash: return columnOf(report.command.keywordAt);
        case CommandVerdict::fieldCount: return columnOf(report.command.fieldsAt);
        default: return 1;
    }
}

int64_t warningColumn(const CommandReport &report, Warning warning) {
    switch (warning) {
        case warnTextBeforeKeyword: return columnOf(report.textBeforeKeywordAt);
        case warnTextBeforeSlash: return columnOf(report.textBeforeSlashAt);
        case warnIgnoredText: return columnOf(report.ignoredTextAt);
        case warnCommentLook:
            return columnOf(report.commentMarkAt);
        case warnRegionEmpty:
        case warnRegionOutside:
        case noteRegionClipped:
            // With six fields the column is the region's first field; with fewer the region comes
            // from elsewhere, so the field list is shown.
            return columnOf(report.regionAt >= 0 ? report.regionAt : report.command.fieldsAt);
        default: return columnOf(report.command.fieldsAt);
    }
}

namespace {

std::vector<std::string> textsOf(const CommandReport &report, bool notes) {
    std::vector<std::string> lines;
    // Walks the bits in ascending order, keeping warnings and notes apart by isNote.
    for (uint32_t bit = 1; bit <= allWarnings; bit <<= 1)
        if ((report.warnings & bit) != 0 && isNote(Warning(bit)) == notes)
            lines.push_back(warningText(report, Warning(bit)));
    return lines;
}

}  // namespace

std::vector<std::string> warningTexts(const CommandReport &report) { return textsOf(report, false); }
std::vector<std::string> noteTexts(const CommandReport &report) { return textsOf(report, true); }

// A line per bit.
int32_t warningCount(const CommandReport &report) {
    // Masks to the known bits and drops the note bits before counting, so it matches warningTexts
    // line for line.
    return int32_t(std::bitset<32>(report.warnings & allWarnings & ~noteBits).count());
}
int32_t noteCount(const CommandReport &report) { return int32_t(std::bitset<32>(report.warnings & noteBits).count()); }

size_t wholeCharactersWithin(const std::string &text, size_t limit) {
    size_t length = std::min(text.size(), limit);
    while (length < text.size() && length > 0 && (uint8_t(text[length]) & 0xc0) == 0x80) --length;
    return length;
}

namespace {

// The length of the valid UTF-8 character at text[at], or 0 (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF).
size_t validCharacterAt(const std::string &text, size_t at) {
    // Bytes past the end read as 0, which is never a continuation, so a character cut off by the
    // end is invalid.
    const auto byte = [&text](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
    const uint8_t lead = byte(at);
    const auto follows = [&](size_t i) { return (byte(at + i) & 0xc0) == 0x80; };
    // Every ASCII byte counts as a character here; shownText decides separately which ones to
    // escape.
    if (lead < 0x80) return 1;
    // Leads 0xc0 and 0xc1 fall outside this range because they only start overlong forms.
    if (lead >= 0xc2 && lead <= 0xdf) return follows(1) ? 2 : 0;
    const uint8_t second = byte(at + 1);
    if (lead >= 0xe0 && lead <= 0xef) {
        // After 0xe0 a second byte below 0xa0 is overlong, and after 0xed one above 0x9f encodes a
        // surrogate.
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f)) return 0;
        return follows(1) && follows(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // After 0xf0 a second byte below 0x90 is overlong, and after 0xf4 one above 0x8f passes
        // U+10FFFF.
        if ((lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f)) return 0;
        return follows(1) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string shownText(const std::string &text) {
    // A short text is shown whole; a long one is cut at a character boundary within quotedBytes.
    const size_t kept = text.size() <= quotedBytes ? text.size() : wholeCharactersWithin(text, quotedBytes);
    std::string shown;
    for (size_t at = 0; at < kept;) {
        const uint8_t byte = uint8_t(text[at]);
        // The length is clipped to kept, so a character cannot be appended past the cut.
        const size_t length = std::min(validCharacterAt(text, at), kept - at);
        // Invalid bytes, control bytes other than tab, and DEL are shown one byte at a time, such
        // as 0x1B as \x1B.
        if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7f) {
            shown += format("\\x%02X", unsigned(byte));
            ++at;
            continue;
        }
        shown.append(text, at, length);
        at += length;
    }
    // The ellipsis marks only a cut text, never a text that fit.
    return kept < text.size() ? shown + "…" : shown;
}

std::string commandAsRead(const CommandReport &report) {
    std::string text = format("draw/%d,%d", int(report.command.walk.startBlockSize), int(report.command.walk.endBlockSize));
    // Without a region field the command is shown with its two block sizes alone.
    if (report.regionAt < 0) return text;
    // The region is shown by inclusive corners: left 10, top 5, width 300, height 20 give
    // 10,5,309,24.
    return text + format(",%d,%d,%d,%d", int(report.command.region.left), int(report.command.region.top),
                         int(int64_t{report.command.region.left} + report.command.region.width - 1),
                         int(int64_t{report.command.region.top} + report.command.region.height - 1));
}

}  // namespace pixelate::tools
