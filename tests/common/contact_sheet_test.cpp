// The contact sheet's layout, labels and thumbnails, on small runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contact_sheet.h"
#include "decoders.h"
#include "label_font.h"

namespace pixelate::tools {
namespace {

RunPlan planOf(const std::vector<std::string> &commands, int32_t width, int32_t height, int32_t held = 1) {
    return planRun(commands, width, height, RunRhythm{1, held});
}

// The sheet decoded to 0xRRGGBB pixels.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint32_t at(int32_t x, int32_t y) const {
        const uint8_t *p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// A sheet that writes into a vector.
struct Written {
    std::vector<uint8_t> png;
    pixelate::codec::PngWriter::Sink writer() {
        return [this](const uint8_t *bytes, size_t size) { png.insert(png.end(), bytes, bytes + size); };
    }
};

Decoded decode(ContactSheet &sheet, const Written &written) {
    EXPECT_TRUE(sheet.finish().ok());
    Decoded d;
    std::string reason;
    EXPECT_TRUE(decodeRgba(written.png, d.width, d.height, d.rgba, reason)) << reason;
    EXPECT_EQ(d.width, sheet.layout().width);
    EXPECT_EQ(d.height, sheet.layout().height);
    return d;
}

TEST(CellLabel, SaysTheBlockSizeDrawn) {
    FramePlace place;
    place.blockSize = 12;
    EXPECT_EQ(cellLabel(37, place), "38: block 12");
    place.blockSize = 0;
    EXPECT_EQ(cellLabel(37, place), "38: block 0 (drawn as 1)");
    place.blockSize = 1;
    place.held = true;
    EXPECT_EQ(cellLabel(37, place), "38: block 1, held");
}

// A label too long for its cell is shortened a word at a time, "held" kept, with a space
// to spare before the next cell's; widths in font pixels at scale 1.
struct FitCase {
    int32_t block;
    bool held;
    int32_t cellWidth;
    const char *label;
};

TEST(CellLabel, ShortenedByRuleNeverCutAndHeldKept) {
    const FitCase cases[] = {
        {-10, true, 1000, "29: block -10 (drawn as 1), held"},
        {-10, true, textWidth("29: block -10 (as 1), held "), "29: block -10 (as 1), held"},
        {-10, true, textWidth("29: -10 (as 1), held "), "29: -10 (as 1), held"},
        {-10, true, textWidth("29: -10, held "), "29: -10, held"},
        {-10, true, textWidth("29 held "), "29 held"},
        {-10, true, 1, "29 held"},
        {12, false, textWidth("29: block 12 "), "29: block 12"},
        {12, false, textWidth("29: block 12"), "29: 12"},
        {1, true, textWidth("29: block 1, held"), "29: 1, held"},
    };
    for (const FitCase &c : cases) {
        FramePlace place;
        place.blockSize = c.block;
        place.held = c.held;
        EXPECT_EQ(fittedCellLabel(28, place, c.cellWidth, 1), c.label) << c.cellWidth;
        EXPECT_EQ(fittedCellLabel(28, place, c.cellWidth * 3, 3), c.label) << "at 3 times the size";
    }
}

// At 1080p and in a tiny window every label of a run with held frames and sizes below 1
// fits its cell with a space to spare, and keeps "held".
TEST(CellLabel, EveryLabelOfARunFitsItsCell) {
    for (const auto &[width, height] : {std::pair{1920, 1080}, std::pair{16, 8}, std::pair{640, 480}}) {
        const RunPlan plan = planOf({"draw/1,12", "draw/3,-10"}, width, height);
        const SheetLayout layout = layOutSheet(plan, width, height, 320);
        for (int64_t frame = 0; frame < plan.frames; ++frame) {
            const FramePlace place = placeOfFrame(plan, frame);
            const std::string label = fittedCellLabel(frame, place, layout.cellWidth, layout.labelScale);
            EXPECT_LE((textWidth(label) + textWidth(" ")) * layout.labelScale, layout.cellWidth) << label;
            EXPECT_EQ(label.find("held") != std::string::npos, place.held) << label;
            EXPECT_EQ(label.rfind(std::to_string(frame + 1), 0), 0u) << label;
        }
    }
}

// A header wider than its sheet keeps its place and frames whole and shortens the text;
// one that fits is whole.
TEST(SheetHeader, ShortensTheTextNotTheFrames) {
    const RunPlan plan = planOf({"draw/4,1", "redraw/1000,999,0,0,95,39", "draw/2,1" + std::string(5000, ' ')}, 96, 40);
    const SheetLayout layout = layOutSheet(plan, 96, 40, 320);
    const int32_t room = layout.width - 8;
    EXPECT_EQ(fittedHeader(plan, 0, room, layout.headerScale), "1/3  draw/4,1   frames 1-5");
    for (size_t index = 1; index < plan.commands.size(); ++index) {
        const std::string header = fittedHeader(plan, index, room, layout.headerScale);
        const PlannedCommand &command = plan.commands[index];
        const std::string frames = "frames " + std::to_string(command.firstFrame + 1) + "-" +
                                   std::to_string(command.firstFrame + command.frames);
        EXPECT_LE(textWidth(header) * layout.headerScale, room) << header;
        EXPECT_EQ(header.rfind(std::to_string(index + 1) + "/3  ", 0), 0u) << header;
        EXPECT_EQ(header.substr(header.size() - frames.size()), frames) << header;
    }
    // No room for any of the text: its place and frames alone.
    EXPECT_EQ(fittedHeader(plan, 0, textWidth("1/3  frames 1-5"), 1), "1/3  frames 1-5");
}

// Two commands of 4 and 3 frames: a header and rows per command, in one column count.
TEST(SheetLayout, GroupsRowsByCommand) {
    const RunPlan plan = planOf({"draw/3,1", "draw/2,1,2,2,5,5"}, 16, 8);
    const SheetLayout layout = layOutSheet(plan, 16, 8, 320);
    EXPECT_EQ(layout.thumbWidth, 16);
    EXPECT_EQ(layout.thumbHeight, 8);
    EXPECT_GE(layout.cellWidth, textWidth("7: block 1, held"));
    ASSERT_EQ(layout.groupTops.size(), 2u);
    const int32_t rows = (4 + layout.columns - 1) / layout.columns;
    EXPECT_EQ(layout.groupTops[1], layout.groupTops[0] + layout.headerHeight + rows * (layout.cellHeight + 4));
    EXPECT_EQ(layout.width, 4 + layout.columns * (layout.cellWidth + 4));
}

// A 1 x 1 window still gets cells wide enough for their labels.
TEST(SheetLayout, TinyFramesKeepTheirLabels) {
    const SheetLayout layout = layOutSheet(planOf({"draw/5,1"}, 1, 1), 1, 1, 320);
    EXPECT_EQ(layout.thumbWidth, 1);
    EXPECT_GE(layout.cellWidth, textWidth("0000: block 00"));
}

TEST(SheetLayout, ThumbnailsOf320AndALargerFontForLargeFrames) {
    const SheetLayout layout = layOutSheet(planOf({"draw/200,1"}, 1920, 1080), 1920, 1080, 320);
    EXPECT_EQ(layout.thumbWidth, 320);
    EXPECT_EQ(layout.thumbHeight, 180);
    EXPECT_EQ(layout.labelScale, 2);
    EXPECT_GT(layout.headerScale, layout.labelScale);
    EXPECT_LE(layout.width, maxSheetSide);
    EXPECT_LE(layout.height, maxSheetSide);
}

// A long run shrinks the thumbnails to stay within the limits; at full size it is refused.
TEST(SheetLayout, LongRunsShrinkOrAreRefusedAtFullSize) {
    const RunPlan plan = planOf({"draw/9990,1"}, 1920, 1080);
    const SheetLayout layout = layOutSheet(plan, 1920, 1080, 320);
    EXPECT_LT(layout.thumbWidth, 320);
    EXPECT_LE(int64_t{layout.width} * layout.height, maxSheetPixels);
    EXPECT_TRUE(layout.status.ok());
    EXPECT_EQ(layOutSheet(planOf({"draw/64,1"}, 1920, 1080), 1920, 1080, 0).status.code, StatusCode::sheetTooLarge);
}

// 8-pixel blocks shrunk 4 times stay pure colours; 1-pixel lines average to grey.
TEST(ContactSheet, BlocksStayCrispAndFineDetailAverages) {
    const RunPlan plan = planOf({"draw/8", "draw/1"}, 64, 32, 0);
    Written written;
    ContactSheet sheet(plan, 64, 32, layOutSheet(plan, 64, 32, 16), written.writer());
    const SheetLayout &layout = sheet.layout();
    ASSERT_EQ(layout.thumbWidth, 16);
    std::vector<uint32_t> blocks(64 * 32);
    std::vector<uint32_t> lines(64 * 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            blocks[size_t(y * 64 + x)] = ((x / 8 + y / 8) % 2) != 0 ? 0xff0000 : 0x0000ff;
            lines[size_t(y * 64 + x)] = (x % 2) != 0 ? 0xffffff : 0x000000;
        }
    sheet.add(0, blocks.data());
    sheet.add(1, lines.data());

    const Decoded d = decode(sheet, written);
    const int32_t top0 = layout.groupTops[0] + layout.headerHeight;
    const int32_t top1 = layout.groupTops[1] + layout.headerHeight;
    for (int32_t y = 0; y < layout.thumbHeight; ++y)
        for (int32_t x = 0; x < layout.thumbWidth; ++x) {
            const uint32_t block = d.at(4 + x, top0 + y);
            EXPECT_TRUE(block == 0xff0000 || block == 0x0000ff) << x << "," << y << ": " << std::hex << block;
            EXPECT_EQ(d.at(4 + x, top1 + y), 0x808080u) << x << "," << y;
        }
}

// A region is outlined in the thumbnail; the frame's own pixels inside it are kept.
TEST(ContactSheet, OutlinesTheRegion) {
    const RunPlan plan = planOf({"draw/1,1,16,8,47,23"}, 64, 32, 0);
    Written written;
    ContactSheet sheet(plan, 64, 32, layOutSheet(plan, 64, 32, 64), written.writer());
    std::vector<uint32_t> green(64 * 32, 0x00ff00);
    sheet.add(0, green.data());
    const Decoded d = decode(sheet, written);
    const int32_t top = sheet.layout().groupTops[0] + sheet.layout().headerHeight;
    EXPECT_EQ(d.at(4 + 0, top + 0), 0x00ff00u);
    const uint32_t corner = d.at(4 + 16, top + 8);
    EXPECT_TRUE(corner == 0xffffff || corner == 0x000000) << std::hex << corner;
    EXPECT_EQ(d.at(4 + 30, top + 15), 0x00ff00u);
    bool headerWritten = false;
    for (int32_t x = 0; x < d.width && !headerWritten; ++x)
        for (int32_t y = 0; y < sheet.layout().headerHeight && !headerWritten; ++y) headerWritten = d.at(x, y) == 0xffffff;
    EXPECT_TRUE(headerWritten);
}

}  // namespace
}  // namespace pixelate::tools
