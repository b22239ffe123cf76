// Pictures as their writers lay them out: every valid seed of the picture fuzzer
// decodes; BMPs read top-down and bottom-up alike; BMP and TGA files cut short in
// their pixel data say so instead of drawing the missing rows black.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"
#include "picture_bytes.h"
#include "picture_formats.h"

namespace pixelate::tools {
namespace {

std::vector<uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The seeds the fuzzer holds to decoding, one name a line.
TEST(PictureFormats, EveryValidSeedDecodes) {
    std::ifstream list(FUZZ_VALID_PICTURES);
    ASSERT_TRUE(list) << FUZZ_VALID_PICTURES;
    int count = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty() || name[0] == '#') continue;
        const std::vector<uint8_t> file = readBytes(std::filesystem::path(FUZZ_PICTURES) / name);
        ASSERT_FALSE(file.empty()) << name;
        const DecodedPicture decoded = decodePicture(file, "picture '" + name + "'");
        EXPECT_TRUE(decoded.status.ok()) << statusText(decoded.status);
        ++count;
    }
    EXPECT_GT(count, 0);
}

void put16(std::vector<uint8_t> &out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

uint32_t colourAt(int32_t x, int32_t y) { return uint32_t(x * 40 & 255) << 16 | uint32_t(y * 60 & 255) << 8 | 0x33; }

// An uncompressed BMP with a 40-byte info header, rows padded to 4 bytes (or only the headers).
std::vector<uint8_t> makeBmp(int32_t width, int32_t height, int bits, bool topDown, bool rows = true) {
    const uint32_t stride = (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, 54 + stride * uint32_t(height));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(topDown ? -height : height));
    put16(out, 1);
    put16(out, uint32_t(bits));
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (int32_t row = 0; rows && row < height; ++row) {
        const int32_t y = topDown ? row : height - 1 - row;
        const size_t start = out.size();
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = colourAt(x, y);
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
            if (bits == 32) out.push_back(0xff);
        }
        out.resize(start + stride, 0);
    }
    return out;
}

// A true-colour TGA, bottom row first; RLE packs each row as one run packet and one raw packet.
std::vector<uint8_t> makeTga(int32_t width, int32_t height, bool rle) {
    std::vector<uint8_t> out = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    out.push_back(24);
    out.push_back(0);
    auto pixel = [&out](uint32_t c) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
    };
    for (int32_t y = height - 1; y >= 0; --y) {
        if (!rle) {
            for (int32_t x = 0; x < width; ++x) pixel(colourAt(x, y));
            continue;
        }
        out.push_back(0x80 | 1);  // the first two pixels, as a run of the first
        pixel(colourAt(0, y));
        out.push_back(uint8_t(width - 3));
        for (int32_t x = 2; x < width; ++x) pixel(colourAt(x, y));
    }
    return out;
}

struct LayoutCase {
    const char *name;
    std::vector<uint8_t> file;
    bool runs;  // the RLE TGA's first two pixels of a row are one colour
};

TEST(PictureFormats, RowsComeOutTopFirstWhateverTheOrderInTheFile) {
    const int32_t width = 13;
    const int32_t height = 6;
    const LayoutCase cases[] = {
        {"bmp_24_bottom_up", makeBmp(width, height, 24, false), false},
        {"bmp_24_top_down", makeBmp(width, height, 24, true), false},
        {"bmp_32_bottom_up", makeBmp(width, height, 32, false), false},
        {"bmp_32_top_down", makeBmp(width, height, 32, true), false},
        {"tga", makeTga(width, height, false), false},
        {"tga_rle", makeTga(width, height, true), true},
    };
    for (const LayoutCase &c : cases) {
        const DecodedPicture decoded = decodePicture(c.file, c.name);
        ASSERT_TRUE(decoded.status.ok()) << c.name << ": " << statusText(decoded.status);
        ASSERT_EQ(decoded.picture.width, width) << c.name;
        ASSERT_EQ(decoded.picture.height, height) << c.name;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(decoded.picture.pixels[size_t(y * width + x)], colourAt(c.runs && x == 1 ? 0 : x, y))
                    << c.name << " at " << x << "," << y;
    }
}

struct CutCase {
    const char *name;
    std::vector<uint8_t> file;
    size_t keep;  // bytes kept; the whole file, when longer, decodes
};

TEST(PictureFormats, PixelDataCutShortEndsEarly) {
    const std::vector<uint8_t> bmp = makeBmp(13, 6, 24, false);
    const std::vector<uint8_t> topDown = makeBmp(13, 6, 32, true);
    const std::vector<uint8_t> tga = makeTga(13, 6, false);
    const std::vector<uint8_t> rle = makeTga(13, 6, true);
    // A header claiming 8192 x 4096 and no rows at all.
    const std::vector<uint8_t> bigBmp = makeBmp(8192, 4096, 24, false, false);
    const CutCase cases[] = {
        {"bmp_after_header", bmp, 54},
        {"bmp_in_first_row", bmp, 60},
        {"bmp_in_last_row", bmp, bmp.size() - 5},
        {"bmp_top_down_in_rows", topDown, topDown.size() / 2},
        {"bmp_8192x4096_header_only", bigBmp, 54},
        {"tga_after_header", tga, 18},
        {"tga_in_rows", tga, 60},
        {"tga_last_byte", tga, tga.size() - 1},
        {"tga_rle_in_packets", rle, rle.size() / 2},
        {"tga_rle_last_byte", rle, rle.size() - 1},
    };
    for (const CutCase &c : cases) {
        if (c.file.size() > c.keep) {
            ASSERT_TRUE(decodePicture(c.file, c.name).status.ok()) << c.name << " whole";
        }
        const std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + std::ptrdiff_t(c.keep));
        const DecodedPicture decoded = decodePicture(cut, c.name);
        EXPECT_EQ(decoded.status.code, StatusCode::pictureUndecodable) << c.name;
        EXPECT_EQ(decoded.status.detail, "the file ends early: it may be cut short") << c.name;
    }
}

// A progressive JPEG with its first scan repeated: the decoder's work grows with the
// scans, so past the limit the file is refused before any is decoded.
TEST(PictureFormats, JpegScansAreBounded) {
    const std::vector<uint8_t> seed = readBytes(std::filesystem::path(FUZZ_PICTURES) / "jpeg-progressive.jpg");
    // The scan: its marker up to the end-of-image marker that follows its data.
    const uint8_t sos[] = {0xFF, 0xDA};
    const auto scan = std::search(seed.begin(), seed.end(), std::begin(sos), std::end(sos));
    ASSERT_NE(scan, seed.end());
    ASSERT_EQ(std::search(scan + 2, seed.end(), std::begin(sos), std::end(sos)), seed.end()) << "one scan";
    ASSERT_EQ(seed[seed.size() - 1], 0xD9);
    const std::vector<uint8_t> oneScan(scan, seed.end() - 2);
    for (const int32_t scans : {1, 2, int32_t(maxJpegScans), int32_t(maxJpegScans) + 1, 10000}) {
        std::vector<uint8_t> file(seed.begin(), scan);
        for (int32_t i = 0; i < scans; ++i) file.insert(file.end(), oneScan.begin(), oneScan.end());
        file.insert(file.end(), seed.end() - 2, seed.end());
        const DecodedPicture decoded = decodePicture(file, "picture 'scans.jpg'");
        if (scans <= maxJpegScans) {
            EXPECT_TRUE(decoded.status.ok()) << scans << ": " << statusText(decoded.status);
        } else {
            EXPECT_EQ(statusText(decoded.status), "cannot decode picture 'scans.jpg': the JPEG has more than " +
                                                      std::to_string(maxJpegScans) + " scans: the decoder reads at most " +
                                                      std::to_string(maxJpegScans))
                << scans;
        }
    }
}

// Leaves the stack below the caller holding the byte: a decoder that reads memory it
// never wrote then decodes differently after each painting.
[[gnu::noinline]] void paintStack(uint8_t byte) {
    volatile uint8_t area[256 * 1024];
    for (volatile uint8_t &b : area) b = byte;
}

// Palette entries past those the file lists are opaque black, whatever memory held.
TEST(PictureFormats, PixelsPastThePaletteAreBlack) {
    for (const char *name : {"png-palette-past-plte.png", "png-interlaced-palette-past-plte.png",
                             "bmp-palette-past-table.bmp"}) {
        const std::vector<uint8_t> file = readBytes(std::filesystem::path(FUZZ_PICTURES) / name);
        paintStack(0x00);
        const DecodedPicture first = decodePicture(file, name);
        paintStack(0xA5);
        const DecodedPicture second = decodePicture(file, name);
        ASSERT_TRUE(first.status.ok()) << statusText(first.status);
        EXPECT_EQ(first.picture.pixels, second.picture.pixels) << name;
        // Every pixel but those of the first entries listed names one past them.
        const auto black = std::count(first.picture.pixels.begin(), first.picture.pixels.end(), 0x000000u);
        EXPECT_GT(black, int64_t(first.picture.pixels.size()) / 2) << name;
    }
}

// Every seed read in pieces of any size, its PNG ancillary chunks dropped, decodes as the
// whole file does, or fails with the same sentence; a cut in a dropped chunk still reads
// as cut short. The chunks dropped cost no memory.
TEST(PictureFormats, BytesReadInPiecesDecodeAsTheWholeFile) {
    for (const auto &entry : std::filesystem::directory_iterator(FUZZ_PICTURES)) {
        const std::vector<uint8_t> whole = readBytes(entry.path());
        const std::string name = entry.path().filename().string();
        const DecodedPicture expected = decodePicture(whole, name);
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
            PictureBytes bytes(whole.size());
            for (size_t at = 0; at < whole.size(); at += piece)
                bytes.add(whole.data() + at, std::min(piece, whole.size() - at));
            const DecodedPicture decoded = decodePicture(bytes.finish(), name);
            EXPECT_EQ(statusText(decoded.status), statusText(expected.status)) << name << " in pieces of " << piece;
            EXPECT_EQ(decoded.picture.pixels, expected.picture.pixels) << name;
        }
    }
    const std::vector<uint8_t> png = readBytes(std::filesystem::path(FUZZ_PICTURES) / "png-rgb.png");
    std::vector<uint8_t> text = {0x00, 0x10, 0x00, 0x00, 't', 'E', 'X', 't'};
    text.resize(text.size() + 0x100000 + 4, 'x');
    PictureBytes bytes;
    bytes.add(png.data(), 33);
    bytes.add(text.data(), text.size());
    EXPECT_EQ(bytes.held(), 33u + 12u);
    bytes.add(png.data() + 33, png.size() - 33);
    EXPECT_TRUE(decodePicture(bytes.finish(), "text").status.ok());
    PictureBytes cut;
    cut.add(png.data(), 33);
    cut.add(text.data(), 1000);
    EXPECT_EQ(decodePicture(cut.finish(), "cut").status.detail, "the file ends early: it may be cut short");
}

// A scan goes over its band in every block it covers, data or none: a few KB of empty
// refinement scans over the largest picture are refused before any is decoded.
TEST(PictureFormats, JpegScanWorkIsBounded) {
    const DecodedPicture decoded = decodePicture(
        readBytes(std::filesystem::path(FUZZ_PICTURES) / "jpeg-refinement-scans-16384x2048.jpg"), "picture 'scans.jpg'");
    EXPECT_EQ(statusText(decoded.status),
              "cannot decode picture 'scans.jpg': the JPEG's scans go over more than 1 Gi coefficients in all (each "
              "scan every block it covers): the decoder goes over at most 1 Gi");
}

// A BMP's sides are signed: a negative width is a damaged header, not a width of 2^32 - 16.
TEST(PictureFormats, BmpWithANegativeWidthIsDamaged) {
    std::vector<uint8_t> file = makeBmp(16, 8, 24, false);
    const std::vector<uint8_t> negative = {0xf0, 0xff, 0xff, 0xff};
    std::copy(negative.begin(), negative.end(), file.begin() + 18);
    EXPECT_EQ(statusText(decodePicture(file, "picture 'w.bmp'").status),
              "cannot read picture 'w.bmp': the BMP file is damaged: its header is invalid");
}

// The preview's fixtures cut as a user found them.
TEST(PictureFormats, FixturesCutShortEndEarly) {
    for (const auto &[name, keep] : {std::pair{"picture.bmp", 100}, std::pair{"picture.tga", 60}}) {
        const std::vector<uint8_t> whole = readBytes(std::filesystem::path(PREVIEW_FIXTURES) / name);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + keep);
        EXPECT_EQ(decodePicture(cut, name).status.detail, "the file ends early: it may be cut short") << name;
    }
}

// A file is the format whose signature it starts with, or a beginning of it (a file cut
// short); a JPEG after fill bytes; a TGA as its decoder takes one; else none.
TEST(PictureFormatTable, TellsFilesApart) {
    const std::vector<uint8_t> fixture = readBytes(std::filesystem::path(PREVIEW_FIXTURES) / "picture.tga");
    ASSERT_FALSE(fixture.empty());
    const struct {
        std::vector<uint8_t> file;
        PictureFormat format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}, PictureFormat::png},
        {{0x89, 'P', 'N'}, PictureFormat::png},
        {{0xFF, 0xD8, 0xFF}, PictureFormat::jpeg},
        {{0xFF, 0xFF, 0xFF, 0xD8}, PictureFormat::jpeg},
        {{0xFF}, PictureFormat::jpeg},
        {{0xFF, 0x12}, PictureFormat::unknown},
        {{'B', 'M', 0, 0}, PictureFormat::bmp},
        {{'B'}, PictureFormat::bmp},
        {{'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::gif},
        {{'G', 'I'}, PictureFormat::gif},
        {{'G', 'I', 'X'}, PictureFormat::unknown},
        {fixture, PictureFormat::tga},
        {{'h', 'e', 'l', 'l', 'o'}, PictureFormat::unknown},
        {{}, PictureFormat::unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureFormatOf(c.file), c.format) << pictureFormatName(c.format) << ", " << c.file.size() << " bytes";
}

// What the messages, the preview's help and the page's file input are made from.
TEST(PictureFormatTable, NamesAndFileTypes) {
    EXPECT_STREQ(pictureFormatName(PictureFormat::tga), "TGA");
    EXPECT_STREQ(pictureFormatName(PictureFormat::unknown), "unknown");
    EXPECT_EQ(pictureFormatList(), "PNG, JPEG, BMP, GIF or TGA");
    EXPECT_EQ(pictureFileTypes(), "image/png,image/jpeg,image/bmp,image/gif,.tga");
}

// A file of no format the kit reads is never named as one.
TEST(PictureFormatTable, UnknownFilesAreNotNamedAsAFormat) {
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    for (const char *reason : {"", "unknown image type", "too large", "bad IHDR len", "bad zlib header"})
        EXPECT_EQ(describeDecoderFailure(text, reason).find("the TGA file"), std::string::npos) << reason;
}

}  // namespace
}  // namespace pixelate::tools
