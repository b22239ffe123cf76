// A contact sheet: every frame of a run as a thumbnail in a grid, one group of
// rows per command headed by its text, each cell labelled with its frame number
// and the block size drawn, and the command's region outlined. Frames are placed
// as they come; the sheet is laid out and checked before the first one.
#ifndef PIXELATE_TOOLS_CONTACT_SHEET_H
#define PIXELATE_TOOLS_CONTACT_SHEET_H

#include <cstdint>
#include <string>
#include <vector>

#include "frame_surface.h"
#include "png_writer.h"
#include "run_plan.h"
#include "status.h"

namespace pixelate::tools {

// The largest sheet: sides most image viewers open, and 64 Mi pixels.
constexpr int32_t maxSheetSide = 16384;
constexpr int64_t maxSheetPixels = int64_t{1} << 26;
// A sheet's cells are at most this wide unless the host asks otherwise.
constexpr int32_t defaultCellWidth = 320;
// Frames at their own size, pixel for pixel.
constexpr int32_t fullCellWidth = 0;

struct SheetLayout {
    int32_t thumbWidth = 0;  // a frame in its cell
    int32_t thumbHeight = 0;
    int32_t cellWidth = 0;  // the thumbnail, or wider for its label
    int32_t cellHeight = 0;  // thumbnail and label
    int32_t columns = 0;
    int32_t labelScale = 1;  // the font's pixel size in sheet pixels
    int32_t headerScale = 1;
    int32_t headerHeight = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int32_t> groupTops;  // per command: the top of its header
    // The sheet in bands from top to bottom, each written once complete: the top
    // edge, then per command its header and its rows of cells.
    struct Strip {
        int32_t top;
        int32_t height;
        int32_t header;  // the command whose header it holds, or -1
    };
    std::vector<Strip> strips;
    std::vector<int32_t> headerStrips;  // per command: the index of its header's strip
    Status status;  // sheetTooLarge when no sheet fits the limits
};

// thumbWidth: the largest thumbnail width, or fullCellWidth for frames at their own
// size. A default sheet shrinks its thumbnails to stay within the limits; a
// full-size one that passes them gets sheetTooLarge.
SheetLayout layOutSheet(const RunPlan &plan, int32_t frameWidth, int32_t frameHeight, int32_t thumbWidth);

// Frames must come in the plan's order; only one band of the sheet is held at a time.
class ContactSheet {
public:
    // Writes the PNG's bytes to write as the bands complete. The layout's status must be ok.
    ContactSheet(const RunPlan &plan, int32_t frameWidth, int32_t frameHeight, SheetLayout layout,
                 codec::PngWriter::Sink write);
    // Frame frame (from 0) of the plan, frameWidth x frameHeight 0x00RRGGBB pixels.
    void add(int64_t frame, const uint32_t *pixels);
    // Writes the rest of the sheet; pngRowsMissing if it is not whole.
    Status finish();
    const SheetLayout &layout() const { return layout_; }

private:
    void startStrip();
    void moveToStrip(size_t strip);
    void makeThumbnail(const uint32_t *pixels, const PlannedCommand &command, int32_t blockSize);

    const RunPlan &plan_;
    int32_t frameWidth_;
    int32_t frameHeight_;
    SheetLayout layout_;
    codec::PngWriter png_;
    size_t strip_ = 0;
    std::vector<uint8_t> band_;  // the current strip, 3 bytes a pixel
    std::vector<uint32_t> thumb_;
    FrameSurface frame_;      // the frame, for StretchBlt to sample
    FrameSurface sampled_;    // the thumbnail it samples
};

// The label of the cell of frame (from 0), numbered from 1: "12: block 5" for frame 11,
// "40: block 0 (drawn as 1), held" for a held frame drawn as 1.
std::string cellLabel(int64_t frame, const FramePlace &place);

// The cell's label as drawn in a cell of cellWidth pixels at the font's pixel size scale:
// the whole label if it fits with a space to spare before the next cell's, else shortened
// by rule, a word at a time ("(drawn as 1)" to "(as 1)", then "block" dropped, then the
// size), never cut inside a word; "held" is always kept.
std::string fittedCellLabel(int64_t frame, const FramePlace &place, int32_t cellWidth, int32_t scale);

// The header over command index's rows as drawn across room pixels at the font's pixel
// size scale: "2/3  draw/8,1   frames 19-28", the command's text shortened ("...") so
// that its place and frames stay whole; without the text when even that is too wide.
std::string fittedHeader(const RunPlan &plan, size_t index, int32_t room, int32_t scale);

}  // namespace pixelate::tools

#endif
