// Decoder failures in words: every way the test pictures fail reads as a sentence,
// never as the decoder's short reason, and a file cut short says so.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"

namespace pixelate::tools {
namespace {

std::vector<uint8_t> readBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a problem may say after the picture's name.
const std::regex sentence(
    "cannot (read|decode) the picture: (the file ends early: it may be cut short"
    "|the file is empty"
    "|the file is not a PNG, JPEG, BMP, GIF or TGA picture"
    "|the (PNG|JPEG|GIF|BMP|TGA) file is damaged: its (header|picture data) is invalid"
    "|the (PNG|JPEG|GIF|BMP|TGA) file gives a size too large to decode"
    "|it has no pixels( \\(-?[0-9]+x-?[0-9]+\\))?"
    "|it is a [^:]+, which the decoder does not read: save it [A-Za-z0-9 -]+"
    "|decoding it takes more than [0-9]+ MiB"
    "|corrupt JPEG: a Huffman table of more than 256 codes"
    "|the JPEG has more than 256 scans: the decoder reads at most 256"
    "|the JPEG's scans go over [^:]+: the decoder goes over at most 1 Gi)"
    "|the picture is [0-9]+x[0-9]+: the largest is 16384 on a side and 33554432 pixels in all \\(such as 8192x4096\\)");

void expectSentence(const std::vector<uint8_t> &file, const std::string &what) {
    const DecodedPicture decoded = decodePicture(file, "the picture");
    if (decoded.status.ok()) return;
    const std::string problem = statusText(decoded.status);
    EXPECT_TRUE(std::regex_match(problem, sentence)) << what << ": " << problem;
}

TEST(DecoderFailure, EveryCorpusFileFailsInWords) {
    for (const auto &entry : std::filesystem::directory_iterator(FUZZ_PICTURES))
        expectSentence(readBytes(entry.path()), entry.path().filename().string());
}

// The decoders read past the end as zeros and then name whatever broke next; every
// cut of these files that fails must still read as a sentence.
TEST(DecoderFailure, EveryCutOfAValidFileFailsInWords) {
    for (const char *name : {"picture.png", "picture.gif", "picture.bmp", "picture.tga", "grey.jpg"}) {
        const std::vector<uint8_t> whole = readBytes(std::filesystem::path(PREVIEW_FIXTURES) / name);
        ASSERT_FALSE(whole.empty()) << name;
        for (size_t length = 0; length < whole.size(); ++length)
            expectSentence(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)),
                           std::string(name) + " cut at " + std::to_string(length));
    }
}

struct CutCase {
    const char *name;
    const char *file;
    size_t keep;
};

// A cut inside the header, inside the picture data, and just before the end marker.
TEST(DecoderFailure, CutShortSaysSo) {
    const CutCase cases[] = {
        {"png_in_header", "picture.png", 20},   {"png_in_data", "picture.png", 60},
        {"png_before_end", "picture.png", 95},  {"jpeg_in_header", "grey.jpg", 40},
        {"jpeg_before_end", "grey.jpg", 127},   {"gif_in_codes", "picture.gif", 30},
        {"bmp_in_header", "picture.bmp", 30},
    };
    for (const CutCase &c : cases) {
        const std::vector<uint8_t> whole = readBytes(std::filesystem::path(PREVIEW_FIXTURES) / c.file);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
        const DecodedPicture decoded = decodePicture(cut, "the picture");
        EXPECT_EQ(decoded.status.detail, "the file ends early: it may be cut short") << c.name;
    }
}

// The window a picture opens in when none is asked for.
TEST(WindowForPicture, LargerPicturesShrinkToTheLargestWindowTheirShapeKept) {
    struct Case {
        int32_t width, height, windowWidth, windowHeight;
    };
    for (const Case &c : {Case{640, 480, 640, 480}, Case{4096, 4096, 4096, 4096}, Case{5120, 2880, 4096, 2304},
                          Case{2880, 5120, 2304, 4096}, Case{16384, 4, 4096, 1}, Case{16384, 2048, 4096, 512},
                          Case{4097, 1, 4096, 1}}) {
        int32_t width = 0;
        int32_t height = 0;
        windowForPicture(c.width, c.height, width, height);
        EXPECT_EQ(width, c.windowWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.windowHeight) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace pixelate::tools
