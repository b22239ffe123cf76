#include "command_report.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "effect_state.h"

namespace pixelate::tools {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int32_t commasIn(const char *fields) {
    int32_t commas = 0;
    for (const char *p = strchr(fields, ','); p != nullptr; p = strchr(p + 1, ',')) ++commas;
    return commas;
}

// The first text the reader skipped in the fields from list to end, whose
// consumed commas the reader turned into terminators.
void findIgnoredText(const char *copy, const char *list, const char *end, CommandReport &report) {
    for (const char *field = list; field <= end; field += strlen(field) + 1) {
        const char *stop = field + strlen(field);
        const char *read = field;
        pixelate::readField(field, &read);
        for (const char *p = read; p < stop; ++p) {
            if (isBlank(*p)) continue;
            const char *last = stop;
            while (last > p && isBlank(last[-1])) --last;
            report.ignoredOffset = int32_t(p - copy);
            report.ignoredLength = int32_t(last - p);
            report.warnings |= warnIgnoredText;
            return;
        }
    }
}

void findRegionWarnings(CommandReport &report) {
    if (report.regionWidth <= 0 || report.regionHeight <= 0) {
        report.warnings |= warnRegionEmpty;
    } else if (report.visibleWidth == 0) {
        report.warnings |= warnRegionOutside;
    }
    const int32_t low = report.startBlockSize < report.endBlockSize ? report.startBlockSize : report.endBlockSize;
    const int32_t high = report.startBlockSize < report.endBlockSize ? report.endBlockSize : report.startBlockSize;
    if (low < 1) report.warnings |= warnBlockBelowOne;
    if (report.visibleWidth > 0) {
        report.flatBlockSize =
            report.visibleWidth > report.visibleHeight ? report.visibleWidth : report.visibleHeight;
        if (drawnBlockSize(high) >= report.flatBlockSize) report.warnings |= warnBlockCoversRegion;
    }
}

// snprintf's contract for a size in int32_t.
template <typename... Values>
int32_t printLine(char *out, int32_t size, const char *format, Values... values) {
    char none[1];
    const int written = snprintf(size > 0 ? out : none, size > 0 ? size_t(size) : 1, format, values...);
    return written < 0 ? 0 : int32_t(written);
}

}  // namespace

CommandReport reportCommand(const char *text, int32_t windowWidth, int32_t windowHeight) {
    CommandReport report;
    memset(&report, 0, sizeof report);
    report.windowWidth = windowWidth;
    report.windowHeight = windowHeight;
    report.ignoredOffset = -1;
    if (text == nullptr) {
        report.refusal = Refusal::noKeyword;
        return report;
    }
    const size_t length = strlen(text);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy == nullptr) {
        report.refusal = Refusal::noKeyword;
        return report;
    }
    memcpy(copy, text, length + 1);

    char *list = pixelate::findFieldList(copy);
    if (list == nullptr) {
        report.refusal = strstr(copy, "draw") == nullptr ? Refusal::noKeyword : Refusal::noSlash;
        free(copy);
        return report;
    }
    report.fieldCount = commasIn(list) + 1;

    pixelate::EffectState state;
    memset(&state, 0, sizeof state);
    state.windowWidth = windowWidth;
    state.windowHeight = windowHeight;
    report.taken = pixelate::applyMessage(state, copy);
    if (report.taken == 0) {
        report.refusal = Refusal::fieldCount;
        free(copy);
        return report;
    }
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
    const int64_t distance = int64_t{state.blockSize} - state.targetBlockSize;
    report.walkSteps = (distance < 0 ? -distance : distance) + 1;
    findIgnoredText(copy, list, copy + length, report);
    findRegionWarnings(report);
    free(copy);
    return report;
}

int32_t blockSizeAtStep(const CommandReport &report, int64_t step) {
    if (step <= 0) return report.startBlockSize;
    if (step >= report.walkSteps - 1) return report.endBlockSize;
    return int32_t(report.startBlockSize > report.endBlockSize ? report.startBlockSize - step
                                                                : report.startBlockSize + step);
}

int32_t drawnBlockSize(int32_t blockSize) { return blockSize < 1 ? 1 : blockSize; }

int64_t framesOfCommand(const CommandReport &report, int32_t drawsPerTick, int32_t heldFrames) {
    if (report.taken == 0) return 0;
    return report.walkSteps * drawsPerTick + heldFrames;
}

int32_t describeRefusal(const CommandReport &report, char *out, int32_t size) {
    switch (report.refusal) {
        case Refusal::none: return printLine(out, size, "%s", "it is taken");
        case Refusal::noKeyword: return printLine(out, size, "%s", "it has no \"draw\"");
        case Refusal::noSlash: return printLine(out, size, "%s", "no \"/\" follows \"draw\"");
        case Refusal::fieldCount:
            return printLine(out, size, "it has %d fields; a command has 1, 2 or 6", int(report.fieldCount));
    }
    return printLine(out, size, "%s", "");
}

int32_t describeWarning(const CommandReport &report, const char *text, Warning warning, char *out, int32_t size) {
    const int right = int(int64_t{report.regionLeft} + report.regionWidth - 1);
    const int bottom = int(int64_t{report.regionTop} + report.regionHeight - 1);
    switch (warning) {
        case warnIgnoredText:
            return printLine(out, size, "the library ignores '%.*s' after a number", int(report.ignoredLength),
                             text + (report.ignoredOffset < 0 ? 0 : report.ignoredOffset));
        case warnRegionEmpty:
            return printLine(out, size,
                             "the region %d,%d to %d,%d is empty (%dx%d): the picture is left unchanged",
                             int(report.regionLeft), int(report.regionTop), right, bottom, int(report.regionWidth),
                             int(report.regionHeight));
        case warnRegionOutside:
            return printLine(out, size,
                             "the region %d,%d to %d,%d misses the %dx%d window: the picture is left unchanged",
                             int(report.regionLeft), int(report.regionTop), right, bottom, int(report.windowWidth),
                             int(report.windowHeight));
        case warnBlockCoversRegion:
            return printLine(out, size,
                             "block sizes from %d are at least the region's %dx%d: the region is one block",
                             int(report.flatBlockSize), int(report.visibleWidth), int(report.visibleHeight));
        case warnBlockBelowOne:
            return printLine(out, size, "%s", "block sizes below 1 are drawn as 1: the picture unchanged");
    }
    return printLine(out, size, "%s", "");
}

}  // namespace pixelate::tools
