/*
 * Reports what the library does with a command text without touching the caller's text.
 * reportCommand first asks checkCommand for a verdict and stops there on a refusal. For a taken
 * text it runs the library's reader on a private copy and a scratch state sized to the window,
 * then derives the visible region, the walk length, the skipped text and the warning bits. The
 * text functions turn a report into lines for people, and the warning lines come out in the order
 * of their bits.
 */
#include "command_report.h"

#include <cstdio>
#include <cstring>

namespace pixelate::tools {

namespace {

// The first text the reader skipped in the fields from list to end of the copy,
// whose consumed commas the reader turned into terminators.
std::string findIgnoredText(const char *list, const char *end) {
    // Each field in the copy ends at a terminator, so stepping past strlen + 1 lands on the next
    // field, up to the copy's own end.
    for (const char *field = list; field <= end; field += std::strlen(field) + 1) {
        const char *stop = field + std::strlen(field);
        const char *read = field;
        // readField moves read to where the reader stopped, so the characters from there to the
        // field's terminator are the ones it skipped.
        pixelate::readField(field, &read);
        for (const char *p = read; p < stop; ++p) {
            if (pixelate::isFieldSpace(*p)) continue;
            // Trims trailing white space so the quoted text starts and ends on a visible
            // character.
            const char *last = stop;
            while (last > p && pixelate::isFieldSpace(last[-1])) --last;
            return std::string(p, last);
        }
    }
    return std::string();
}

void findRegionWarnings(CommandReport &report) {
    // The region cases exclude each other: an empty region is never also reported as outside the
    // window.
    if (report.regionWidth <= 0 || report.regionHeight <= 0) {
        report.warnings |= warnRegionEmpty;
    } else if (report.visibleWidth == 0) {
        report.warnings |= warnRegionOutside;
    }
    // The walk may go up or down, so low and high are taken from whichever end is smaller.
    const int32_t low = report.startBlockSize < report.endBlockSize ? report.startBlockSize : report.endBlockSize;
    const int32_t high = report.startBlockSize < report.endBlockSize ? report.endBlockSize : report.startBlockSize;
    // drawnBlockSize changes a size only when it draws it differently; for the low end that means
    // sizes below 1 are in the walk.
    if (pixelate::drawnBlockSize(low) != low) report.warnings |= warnBlockBelowOne;
    if (report.visibleWidth > 0) {
        // flatBlockSize is the larger visible side: a visible 300x20 region gives 300, and a walk
        // reaching 300 or more draws it as one block.
        report.flatBlockSize =
            report.visibleWidth > report.visibleHeight ? report.visibleWidth : report.visibleHeight;
        if (pixelate::drawnBlockSize(high) >= report.flatBlockSize) report.warnings |= warnBlockCoversRegion;
    }
}

template <typename... Values>
std::string format(const char *pattern, Values... values) {
    // A first snprintf with no buffer only measures; an error or empty output gives an empty
    // string.
    const int length = std::snprintf(nullptr, 0, pattern, values...);
    if (length <= 0) return std::string();
    std::string line(size_t(length), '\0');
    // The string holds length characters plus its own terminator slot, so size + 1 lets snprintf
    // write the terminator without cutting the last character.
    std::snprintf(line.data(), line.size() + 1, pattern, values...);
    return line;
}

}  // namespace

CommandReport reportCommand(const char *text, int32_t windowWidth, int32_t windowHeight) {
    CommandReport report;
    report.windowWidth = windowWidth;
    report.windowHeight = windowHeight;
    const pixelate::CommandCheck check = pixelate::checkCommand(text);
    report.verdict = check.verdict;
    report.fieldCount = check.fieldCount;
    // A refused text keeps only its verdict and field count; every other field stays at its
    // default.
    if (check.verdict != CommandVerdict::taken) return report;

    // The reader writes terminators into the text it reads, so it works on this copy and the
    // caller's text stays as it was.
    std::string copy(text);
    // The field list is located before applyMessage cuts the copy into fields, and findIgnoredText
    // later walks those cut fields from here.
    char *list = pixelate::findFieldList(copy.data());
    pixelate::EffectState state{};
    state.windowWidth = windowWidth;
    state.windowHeight = windowHeight;
    report.taken = pixelate::applyMessage(state, copy.data());
    report.startBlockSize = state.blockSize;
    report.endBlockSize = state.targetBlockSize;
    report.regionLeft = state.regionLeft;
    report.regionTop = state.regionTop;
    report.regionWidth = state.regionWidth;
    report.regionHeight = state.regionHeight;
    const pixelate::Rect visible = pixelate::visibleRegion(state);
    report.visibleLeft = visible.left;
    report.visibleTop = visible.top;
    report.visibleWidth = visible.width;
    report.visibleHeight = visible.height;
    report.walkLength = pixelate::walkLength(state);
    // The copy's end, at its final terminator, bounds the walk over the fields.
    report.ignoredText = findIgnoredText(list, copy.data() + copy.size());
    if (!report.ignoredText.empty()) report.warnings |= warnIgnoredText;
    findRegionWarnings(report);
    return report;
}

int32_t blockSizeAfterTicks(const CommandReport &report, int64_t ticks) {
    // Only the two ends of the walk are set on the scratch state; the library computes the step
    // from them alone.
    pixelate::EffectState state{};
    state.blockSize = report.startBlockSize;
    state.targetBlockSize = report.endBlockSize;
    return pixelate::blockSizeAfterTicks(state, ticks);
}

int64_t framesOfCommand(const CommandReport &report, int32_t drawsPerTick, int32_t heldFrames) {
    if (report.taken == 0) return 0;
    // For example a walk of length 8 drawn twice per tick, then held for 3 frames, gives 8 * 2 + 3
    // = 19 frames.
    return report.walkLength * drawsPerTick + heldFrames;
}

std::string refusalText(const CommandReport &report) {
    switch (report.verdict) {
        case CommandVerdict::taken: return "it is taken";
        case CommandVerdict::noKeyword: return "it has no \"draw\"";
        case CommandVerdict::noSlash: return "no \"/\" follows \"draw\"";
        case CommandVerdict::fieldCount:
            return format("it has %d fields; a command has 1, 2 or 6", int(report.fieldCount));
    }
    return std::string();
}

std::string warningText(const CommandReport &report, Warning warning) {
    // The sum is taken in 64 bits so a large left plus width cannot overflow before narrowing;
    // left 10 and width 300 give right 309.
    const int right = int(int64_t{report.regionLeft} + report.regionWidth - 1);
    const int bottom = int(int64_t{report.regionTop} + report.regionHeight - 1);
    switch (warning) {
        case warnIgnoredText:
            return "the library ignores '" + report.ignoredText + "' after a number";
        case warnRegionEmpty:
            return format("the region %d,%d to %d,%d is empty (%dx%d): the picture is left unchanged",
                          int(report.regionLeft), int(report.regionTop), right, bottom, int(report.regionWidth),
                          int(report.regionHeight));
        case warnRegionOutside:
            return format("the region %d,%d to %d,%d misses the %dx%d window: the picture is left unchanged",
                          int(report.regionLeft), int(report.regionTop), right, bottom, int(report.windowWidth),
                          int(report.windowHeight));
        case warnBlockCoversRegion:
            return format("block sizes from %d are at least the region's %dx%d: the region is one block",
                          int(report.flatBlockSize), int(report.visibleWidth), int(report.visibleHeight));
        case warnBlockBelowOne:
            return "block sizes below 1 are drawn as 1: the picture unchanged";
    }
    return std::string();
}

std::vector<std::string> warningTexts(const CommandReport &report) {
    std::vector<std::string> lines;
    // Bits go from 1 up to allWarnings' top bit, so the lines follow the order of the Warning
    // bits.
    for (uint32_t bit = 1; bit <= allWarnings; bit <<= 1)
        if ((report.warnings & bit) != 0) lines.push_back(warningText(report, Warning(bit)));
    return lines;
}

}  // namespace pixelate::tools
