/*
 * Keeps a copy of each equal-sized frame with its label, then on png() pastes them into a grid of
 * about as many columns as rows and encodes one PNG. add refuses a frame once the kept pixels
 * would pass maxSheetBytes. Each cell is the frame, a gap, and a strip below where the label's
 * glyph boxes are filled in one colour.
 */
#include "contact_sheet.h"

#include <algorithm>

#include "errors.h"
#include "output_files.h"
#include "third_party.h"

namespace preview {

namespace {

constexpr int32_t gap = 4;          // between cells and round the edge
constexpr int32_t labelHeight = 12;  // under each cell; the font is 7 pixels high
constexpr uint32_t background = 0x202020;
constexpr uint32_t labelColour = 0xd0d0d0;

// The smallest column count c with c * c >= n.
int32_t columnsFor(int32_t n) {
    int32_t c = 1;
    while (c * c < n) ++c;
    return c;
}

}  // namespace

ContactSheet::ContactSheet(int32_t frameWidth, int32_t frameHeight) : width_(frameWidth), height_(frameHeight) {}

void ContactSheet::add(const uint32_t *pixels, const std::string &label) {
    const uint64_t frameBytes = uint64_t(width_) * uint64_t(height_) * 4;
    // Counts only the kept frames, the one being added included. A 1920x1080 frame is 8,294,400
    // bytes, so 129 frames fit under 1,073,741,824 and the 130th throws.
    if ((frames_.size() + 1) * frameBytes > maxSheetBytes)
        throw RunFailure("the contact sheet would pass 1 GiB at frame " + std::to_string(frames_.size() + 1) +
                         " of " + std::to_string(width_) + "x" + std::to_string(height_) +
                         " (use a smaller picture, fewer frames, or --sheet none)");
    frames_.emplace_back(pixels, pixels + size_t(width_) * size_t(height_));
    labels_.push_back(label);
}

std::vector<uint8_t> ContactSheet::png() const {
    const int32_t count = int32_t(frames_.size());
    // Five frames give 3 columns (2*2 < 5 <= 3*3) and (5+2)/3 = 2 rows; for 100x80 frames the
    // cells are 104x96 and the sheet 316x196.
    const int32_t columns = columnsFor(std::max(count, 1));
    const int32_t rows = (count + columns - 1) / columns;
    const int32_t cellWidth = width_ + gap;
    const int32_t cellHeight = height_ + labelHeight + gap;
    const int32_t sheetWidth = gap + columns * cellWidth;
    // With no frames the sheet is still one empty cell of background, not a zero-height picture.
    const int32_t sheetHeight = gap + std::max(rows, 1) * cellHeight;
    std::vector<uint32_t> sheet(size_t(sheetWidth) * size_t(sheetHeight), background);

    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = gap + (i % columns) * cellWidth;
        const int32_t top = gap + (i / columns) * cellHeight;
        for (int32_t y = 0; y < height_; ++y)
            std::copy_n(&frames_[size_t(i)][size_t(y) * size_t(width_)], width_,
                        &sheet[size_t(top + y) * size_t(sheetWidth) + size_t(left)]);
        // Labels are cut at the cell's right edge.
        for (const GlyphBox &box : shapeText(labels_[size_t(i)], left + 1, top + height_ + 3))
            for (int32_t y = box.top; y < std::min(box.bottom, top + height_ + labelHeight); ++y)
                for (int32_t x = box.left; x < std::min(box.right, left + width_); ++x)
                    sheet[size_t(y) * size_t(sheetWidth) + size_t(x)] = labelColour;
    }
    return framePng(sheet.data(), sheetWidth, sheetHeight);
}

}  // namespace preview
