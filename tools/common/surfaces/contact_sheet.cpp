/*
 * Builds a contact sheet of frame thumbnails and writes it as a PNG one horizontal strip at a
 * time. layOutSheet looks for a thumbnail width that keeps the sheet within maxSheetSide and
 * maxSheetPixels. The layout is a top margin strip, then for each command a header strip followed
 * by one strip per row of cells. ContactSheet keeps only the current strip in band_. add draws a
 * frame's thumbnail and label into it, and moving to a later strip writes every earlier one.
 * Frames must arrive in an order that never needs a strip that has already been written; finish
 * writes whatever remains.
 */
#include "contact_sheet.h"

#include <algorithm>

#include "command_report.h"
#include "label_font.h"
#include "picture_fit.h"

namespace pixelate::tools {

namespace {

constexpr int32_t gap = 4;  // between cells and round the edge
constexpr uint32_t background = 0x202020;
constexpr uint32_t labelColour = 0xd0d0d0;
constexpr uint32_t headerColour = 0xffffff;
// The widest label a cell makes room for; longer ones are shortened (fittedCellLabel).
const char *const widestLabel = "0000: block 00 (drawn as 1)";

// Ceiling division: 10 frames in 4 columns take 3 rows.
int64_t rowsOf(int64_t frames, int32_t columns) { return (frames + columns - 1) / columns; }

// Sheet size for a thumbnail width; false if it passes the limits.
bool tryLayout(const RunPlan &plan, int32_t frameWidth, int32_t frameHeight, int32_t thumbWidth, SheetLayout &l) {
    l.thumbWidth = thumbWidth;
    // Keeps the frame's aspect ratio, rounded to nearest and at least 1: a 1920x1080 frame at
    // width 320 gives (345600+960)/1920 = 180.
    l.thumbHeight = int32_t(std::max<int64_t>(1, (int64_t{frameHeight} * thumbWidth + frameWidth / 2) / frameWidth));
    // The font grows with the cell: a 320-pixel cell has labels at twice its size.
    l.labelScale = std::clamp(thumbWidth / 150, 1, 8);
    // 1.5 times the label scale, rounded up: label scale 1 gives 2, and 2 gives 3.
    l.headerScale = l.labelScale + (l.labelScale + 1) / 2;
    // A cell is as wide as the thumbnail or as the widest label plus a space, whichever is larger.
    l.cellWidth = std::max(thumbWidth, (textWidth(widestLabel) + textWidth(" ")) * l.labelScale);
    l.cellHeight = l.thumbHeight + 12 * l.labelScale;
    l.headerHeight = 12 * l.headerScale + gap;
    // About as wide as high: columns^2 * cellWidth ~ frames * cellHeight.
    int32_t columns = 1;
    while (int64_t{columns} * columns * l.cellWidth < plan.frames * l.cellHeight) ++columns;
    // Never more columns than frames, and still 1 when there are no frames.
    l.columns = int32_t(std::min<int64_t>(columns, std::max<int64_t>(plan.frames, 1)));
    const int64_t width = gap + int64_t{l.columns} * (l.cellWidth + gap);
    int64_t height = gap;
    for (const PlannedCommand &command : plan.commands)
        height += l.headerHeight + rowsOf(command.frames, l.columns) * (l.cellHeight + gap);
    if (width > maxSheetSide || height > maxSheetSide || width * height > maxSheetPixels) {
        // On failure, the size is kept (clamped to int32) so the status can report it; the strips
        // are left untouched.
        l.width = int32_t(std::min<int64_t>(width, INT32_MAX));
        l.height = int32_t(std::min<int64_t>(height, INT32_MAX));
        return false;
    }
    l.width = int32_t(width);
    l.height = int32_t(height);
    l.groupTops.clear();
    l.headerStrips.clear();
    // The top margin strip; a header of -1 means the strip has no header text.
    l.strips.assign(1, SheetLayout::Strip{0, gap, -1});
    int32_t top = gap;
    for (size_t c = 0; c < plan.commands.size(); ++c) {
        l.groupTops.push_back(top);
        l.headerStrips.push_back(int32_t(l.strips.size()));
        l.strips.push_back(SheetLayout::Strip{top, l.headerHeight, int32_t(c)});
        top += l.headerHeight;
        for (int64_t row = 0; row < rowsOf(plan.commands[c].frames, l.columns); ++row) {
            // A cell row's strip includes the gap below it.
            l.strips.push_back(SheetLayout::Strip{top, l.cellHeight + gap, -1});
            top += l.cellHeight + gap;
        }
    }
    return true;
}

// The caller must keep x within sheetWidth and y within the band being drawn.
void fillPixel(uint8_t *rgb, int32_t sheetWidth, int32_t x, int32_t y, uint32_t colour) {
    uint8_t *p = rgb + (size_t(y) * size_t(sheetWidth) + size_t(x)) * 3;
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

// Text in the bitmap font at scale, cut at right and bottom.
void drawText(uint8_t *rgb, int32_t sheetWidth, const std::string &text, int32_t x, int32_t y,
              int32_t scale, uint32_t colour, int32_t right, int32_t bottom) {
    // Glyph boxes are shaped at the origin, then scaled and shifted; they are clipped only at the
    // right and bottom.
    for (const GlyphBox &box : shapeText(text, 0, 0))
        for (int32_t gy = y + box.top * scale; gy < std::min(y + box.bottom * scale, bottom); ++gy)
            for (int32_t gx = x + box.left * scale; gx < std::min(x + box.right * scale, right); ++gx)
                fillPixel(rgb, sheetWidth, gx, gy, colour);
}

// The visible region on a thumbnail of tw x th, right and bottom inclusive.
struct ThumbRegion {
    int32_t left, top, right, bottom;
};

ThumbRegion regionOnThumb(const CommandReport &report, int32_t width, int32_t height, int32_t tw, int32_t th) {
    // Scales the visible rectangle to the thumbnail, rounding down, with inclusive edges. Visible
    // left 480 and width 960 in a 1920 window at tw 320 give left 80 and right 1440*320/1920-1 =
    // 239.
    const int32_t left = int32_t(int64_t{report.visible.left} * tw / width);
    const int32_t top = int32_t(int64_t{report.visible.top} * th / height);
    const int32_t right = std::max(left, int32_t((int64_t{report.visible.left} + report.visible.width) * tw / width) - 1);
    const int32_t bottom = std::max(top, int32_t((int64_t{report.visible.top} + report.visible.height) * th / height) - 1);
    return ThumbRegion{left, top, right, bottom};
}

bool coversWindow(const CommandReport &report, int32_t width, int32_t height) {
    // Compares only width and height, so the offset is not checked.
    return report.visible.width == width && report.visible.height == height;
}

// The visible region's edge on the thumbnail, dashed black and white so it shows on any colour.
void outlineRegion(const CommandReport &report, int32_t width, int32_t height, std::vector<uint32_t> &thumb,
                   int32_t tw, int32_t th) {
    // There is nothing to outline when no area is visible, or when the whole window is visible.
    if (report.visible.width == 0 || coversWindow(report, width, height)) return;
    const auto [left, top, right, bottom] = regionOnThumb(report, width, height, tw, th);
    auto dash = [&](int32_t x, int32_t y) {
        // Colours alternate every three steps along the diagonals x+y.
        thumb[size_t(y) * size_t(tw) + size_t(x)] = ((x + y) / 3) % 2 == 0 ? 0xffffff : 0x000000;
    };
    for (int32_t x = left; x <= right; ++x) {
        dash(x, top);
        dash(x, bottom);
    }
    for (int32_t y = top; y <= bottom; ++y) {
        dash(left, y);
        dash(right, y);
    }
}

}  // namespace

std::string cellLabel(int64_t frame, const FramePlace &place) {
    // Frames are shown counting from 1.
    std::string label = std::to_string(frame + 1) + ": " + blockLabel(place.blockSize);
    if (place.held) label += ", held";
    return label;
}

std::string fittedHeader(const RunPlan &plan, size_t index, int32_t room, int32_t scale) {
    const PlannedCommand &command = plan.commands[index];
    // A header reads like "2/5  text   frames 11-20".
    const std::string place = std::to_string(index + 1) + "/" + std::to_string(plan.commands.size()) + "  ";
    const std::string frames = "   frames " + std::to_string(command.firstFrame + 1) + "-" +
                               std::to_string(command.firstFrame + command.frames);
    const auto fits = [&](const std::string &text) { return int64_t{textWidth(text)} * scale <= room; };
    if (fits(place + command.text + frames)) return place + command.text + frames;
    // The longest start of the text, cut on a whole character, that fits with "...".
    const auto start = [&](size_t bytes) { return command.text.substr(0, wholeCharactersWithin(command.text, bytes)); };
    size_t low = 0;
    size_t high = command.text.size();
    // Binary search for the longest byte prefix of the text that still fits; it assumes a longer
    // prefix is never narrower.
    while (low < high) {
        // Rounding mid up makes low=mid always move forward, so the loop ends.
        const size_t mid = low + (high - low + 1) / 2;
        if (fits(place + start(mid) + "..." + frames)) low = mid;
        else high = mid - 1;
    }
    const std::string kept = start(low);
    // When no part of the text fits, the text and the three spaces before "frames" are dropped.
    return kept.empty() ? place + frames.substr(3) : place + kept + "..." + frames;
}

std::string fittedCellLabel(int64_t frame, const FramePlace &place, int32_t cellWidth, int32_t scale) {
    const std::string number = std::to_string(frame + 1);
    const std::string size = std::to_string(place.blockSize);
    const bool drawnAsOne = pixelate::drawnBlockSize(place.blockSize) != place.blockSize;
    const std::string held = place.held ? ", held" : "";
    // Forms run from longest to shortest, and the first one that fits is used.
    const std::string forms[] = {
        cellLabel(frame, place),
        number + ": block " + size + (drawnAsOne ? " (as 1)" : "") + held,
        number + ": " + size + (drawnAsOne ? " (as 1)" : "") + held,
        number + ": " + size + held,
        number + (place.held ? " held" : ""),
    };
    // A space's width stays free before the next cell's label.
    const int64_t room = int64_t{cellWidth} - int64_t{textWidth(" ")} * scale;
    for (const std::string &form : forms)
        if (int64_t{textWidth(form)} * scale <= room) return form;
    // The shortest form is used even when it does not fit; drawText clips it at the cell's edge.
    return forms[4];
}

SheetLayout layOutSheet(const RunPlan &plan, int32_t frameWidth, int32_t frameHeight, int32_t thumbWidth) {
    SheetLayout layout;
    const bool fullSize = thumbWidth == 0;
    // A thumbWidth of 0 means full-size frames, tried only once; any other width is never wider
    // than the frame.
    int32_t width = fullSize ? frameWidth : std::min(thumbWidth, frameWidth);
    while (!tryLayout(plan, frameWidth, frameHeight, width, layout)) {
        if (fullSize || width <= 16) {
            layout.status =
                Status{StatusCode::sheetTooLarge, "contact sheet", std::string(), layout.width, layout.height};
            return layout;
        }
        // Shrinks by a tenth each try (320, 288, 259, 233, ...), down to a floor of 16.
        width = std::max(16, width * 9 / 10);
    }
    return layout;
}

ContactSheet::ContactSheet(const RunPlan &plan, int32_t frameWidth, int32_t frameHeight, SheetLayout layout,
                           codec::PngWriter::Sink write)
    : plan_(plan), frameWidth_(frameWidth), frameHeight_(frameHeight), layout_(std::move(layout)),
      png_(layout_.width, layout_.height, std::move(write)) {
    // The PNG is sized from the layout, so the layout's strips must add up to its height.
    startStrip();
}

// A strip of background, with its command's header if it holds one.
void ContactSheet::startStrip() {
    const SheetLayout::Strip &strip = layout_.strips[strip_];
    // Each strip is refilled with the background before any drawing.
    band_.resize(size_t(layout_.width) * size_t(strip.height) * 3);
    for (size_t i = 0; i < band_.size(); i += 3) {
        band_[i] = uint8_t(background >> 16);
        band_[i + 1] = uint8_t(background >> 8);
        band_[i + 2] = uint8_t(background);
    }
    if (strip.header < 0) return;
    const std::string header =
        fittedHeader(plan_, size_t(strip.header), layout_.width - 2 * gap, layout_.headerScale);
    // The header sits gap pixels in from the top and left and is clipped gap pixels inside the
    // strip.
    drawText(band_.data(), layout_.width, header, gap, gap, layout_.headerScale, headerColour, layout_.width - gap,
             strip.height - gap);
}

// Writes the strips before the one given; frames never go back up the sheet.
void ContactSheet::moveToStrip(size_t strip) {
    // Writes the current band and starts the next one until strip is reached. Passing
    // strips.size() writes every strip and starts none beyond the end.
    while (strip_ < strip) {
        png_.addRows(band_.data(), layout_.strips[strip_].height);
        if (++strip_ < layout_.strips.size()) startStrip();
    }
}

// Where a block is at least the shrink factor, the thumbnail samples the frame with
// StretchBlt, as the plug-in shrinks a region, so block edges stay one pixel sharp;
// elsewhere each thumbnail pixel is the average of what it covers, as a picture is fitted.
void ContactSheet::makeThumbnail(const uint32_t *pixels, const PlannedCommand &command, int32_t blockSize) {
    const int32_t width = frameWidth_;
    const int32_t height = frameHeight_;
    const int32_t tw = layout_.thumbWidth;
    const int32_t th = layout_.thumbHeight;
    thumb_.resize(size_t(tw) * size_t(th));
    if (tw == width && th == height) {
        // Frames that are the thumbnail's size are copied as they are.
        std::copy_n(pixels, thumb_.size(), thumb_.begin());
        return;
    }
    const int64_t block = pixelate::drawnBlockSize(blockSize);
    // Crisp when each drawn block covers at least one thumbnail pixel. The GDI surfaces are
    // created only once, on the first crisp frame, and COLORONCOLOR drops rows and columns instead
    // of blending them.
    if (block * tw >= width && block * th >= height && !sampled_.valid()) {
        frame_ = FrameSurface(width, height);
        sampled_ = FrameSurface(tw, th);
        if (sampled_.valid()) SetStretchBltMode(sampled_.dc(), COLORONCOLOR);
    }
    const bool crisp = block * tw >= width && block * th >= height && frame_.valid() && sampled_.valid();
    const bool whole = coversWindow(command.report, width, height);
    // The averaged view is the whole thumbnail, or the background around the visible region when
    // only part of the window is visible.
    if (!crisp || !whole)
        drawPictureView(pixels, width, height, PictureView{0, 0, int64_t{width} * subpixels, int64_t{height} * subpixels},
                        thumb_.data(), tw, th);
    if (!crisp || command.report.visible.width == 0) return;
    frame_.paint(pixels);
    StretchBlt(sampled_.dc(), 0, 0, tw, th, frame_.dc(), 0, 0, width, height, SRCCOPY);
    const uint32_t *sampled = sampled_.pixels();
    // Only the visible region takes the sampled pixels, so the area outside it stays averaged.
    const ThumbRegion region = whole ? ThumbRegion{0, 0, tw - 1, th - 1} : regionOnThumb(command.report, width, height, tw, th);
    for (int32_t y = region.top; y <= region.bottom; ++y)
        std::copy_n(sampled + size_t(y) * size_t(tw) + size_t(region.left), region.right - region.left + 1,
                    thumb_.begin() + ptrdiff_t(size_t(y) * size_t(tw) + size_t(region.left)));
}

void ContactSheet::add(int64_t frame, const uint32_t *pixels) {
    const FramePlace place = placeOfFrame(plan_, frame);
    // Frames outside every command are skipped.
    if (place.command < 0) return;
    const PlannedCommand &command = plan_.commands[size_t(place.command)];
    const int64_t index = frame - command.firstFrame;
    // The strip is the command's header strip plus 1, plus the cell's row within the command.
    moveToStrip(size_t(layout_.headerStrips[size_t(place.command)] + 1 + index / layout_.columns));
    const int32_t left = gap + int32_t(index % layout_.columns) * (layout_.cellWidth + gap);
    const int32_t tw = layout_.thumbWidth;
    const int32_t th = layout_.thumbHeight;
    makeThumbnail(pixels, command, place.blockSize);
    outlineRegion(command.report, frameWidth_, frameHeight_, thumb_, tw, th);
    // The thumbnail fills the top of the cell's strip, starting at row 0.
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x)
            fillPixel(band_.data(), layout_.width, left + x, y, thumb_[size_t(y) * size_t(tw) + size_t(x)]);
    // The label starts 2*labelScale below the thumbnail and is clipped to the cell.
    drawText(band_.data(), layout_.width, fittedCellLabel(frame, place, layout_.cellWidth, layout_.labelScale), left,
             th + 2 * layout_.labelScale, layout_.labelScale, labelColour, left + layout_.cellWidth,
             layout_.cellHeight);
}

Status ContactSheet::finish() {
    // Writes every strip not yet written, including any that no frame reached.
    moveToStrip(layout_.strips.size());
    if (png_.finish()) return Status{};
    return Status{StatusCode::pngRowsMissing, "contact sheet", std::string(), png_.rowsAdded(), layout_.height};
}

}  // namespace pixelate::tools
