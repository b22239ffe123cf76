// stb_image, compiled here once, behind the functions of decoders.h. SIMD is off so that the x86 and x86-64
// builds decode JPEG to the same pixels.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "decoders.h"
#include "picture.h"
#include "picture_formats.h"

namespace pixelate::tools {
namespace {

// What the decoder of the one picture being decoded holds now, and whether it asked
// for more than the limit. Pictures are decoded one at a time.
size_t decoderBytes = 0;
bool decoderRefused = false;

// Each block starts with its size, so that a free knows what it returns.
constexpr size_t blockHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

// An allocation of the decoder, refused (as if memory ran out) when the decoder would
// then hold more than maxDecoderBytes. New blocks start zeroed: stb reads tables a file
// never defined (a JPEG scan naming an undefined Huffman table indexes past its symbols
// with what the memory held), and zeroed tables keep those reads inside them.
void *decoderRealloc(void *block, size_t size) {
    unsigned char *start = block != nullptr ? static_cast<unsigned char *>(block) - blockHeader : nullptr;
    const size_t held = start != nullptr ? *reinterpret_cast<size_t *>(start) : 0;
    if (size > maxDecoderBytes || decoderBytes - held > maxDecoderBytes - size) {
        decoderRefused = true;
        return nullptr;
    }
    auto *grown = static_cast<unsigned char *>(start != nullptr ? std::realloc(start, blockHeader + size)
                                                                 : std::calloc(1, blockHeader + size));
    if (grown == nullptr) return nullptr;
    decoderBytes = decoderBytes - held + size;
    *reinterpret_cast<size_t *>(grown) = size;
    return grown + blockHeader;
}

void decoderFree(void *block) {
    if (block == nullptr) return;
    unsigned char *start = static_cast<unsigned char *>(block) - blockHeader;
    decoderBytes -= *reinterpret_cast<size_t *>(start);
    std::free(start);
}

}  // namespace

// The blocks of each component of a JPEG frame, as its header (SOF) gives them:
// whole MCUs of the largest sampling factors, each component's share of them.
struct JpegFrame {
    uint8_t ids[4] = {};
    uint64_t blocks[4] = {};
    size_t components = 0;
    bool progressive = false;
};

JpegFrame readJpegFrame(const std::vector<uint8_t> &file, size_t at, size_t length, uint8_t marker) {
    JpegFrame frame;
    auto byteAt = [&file](size_t i) -> uint64_t { return i < file.size() ? file[i] : 0; };
    frame.progressive = marker == 0xC2;
    const uint64_t height = byteAt(at + 3) << 8 | byteAt(at + 4);
    const uint64_t width = byteAt(at + 5) << 8 | byteAt(at + 6);
    const size_t count = std::min<size_t>(size_t(byteAt(at + 7)), 4);
    if (length < 8 + 3 * count) return frame;
    uint64_t hMax = 1;
    uint64_t vMax = 1;
    for (size_t c = 0; c < count; ++c) {
        hMax = std::max(hMax, byteAt(at + 9 + 3 * c) >> 4);
        vMax = std::max(vMax, byteAt(at + 9 + 3 * c) & 15);
    }
    const uint64_t mcusAcross = (width + 8 * hMax - 1) / (8 * hMax);
    const uint64_t mcusDown = (height + 8 * vMax - 1) / (8 * vMax);
    for (size_t c = 0; c < count; ++c) {
        frame.ids[c] = uint8_t(byteAt(at + 8 + 3 * c));
        const uint64_t sampling = byteAt(at + 9 + 3 * c);
        frame.blocks[c] = mcusAcross * (sampling >> 4) * mcusDown * (sampling & 15);
    }
    frame.components = count;
    return frame;
}

// The coefficients a scan goes over: each block of its components, at each place of its
// band (a baseline scan's is all 64).
uint64_t jpegScanWork(const std::vector<uint8_t> &file, size_t at, const JpegFrame &frame) {
    auto byteAt = [&file](size_t i) -> uint64_t { return i < file.size() ? file[i] : 0; };
    const size_t count = size_t(byteAt(at + 2));
    const uint64_t start = byteAt(at + 3 + 2 * count);
    const uint64_t end = std::min<uint64_t>(byteAt(at + 4 + 2 * count), 63);
    const uint64_t band = !frame.progressive ? 64 : end >= start ? end - start + 1 : 1;
    uint64_t blocks = 0;
    for (size_t s = 0; s < count; ++s)
        for (size_t c = 0; c < frame.components; ++c)
            if (frame.ids[c] == byteAt(at + 3 + 2 * s)) blocks += frame.blocks[c];
    return blocks * band;
}

// What makes a JPEG unsafe to give stb_image 2.27, found by walking the markers as stb
// reads them (segments skipped by their length, scans by their data up to the next
// marker); nullptr if nothing. stb writes past its tables when a Huffman table (DHT)
// lists more than 256 codes, both while reading the header and while decoding; and it
// goes over every coefficient of a scan's band in every block the scan covers, whether
// the scan holds data or not, so the work grows with the scans, which cost the file only
// a few bytes each (a progressive file writes about ten).
const char *jpegRefusal(const std::vector<uint8_t> &file) {
    // stb takes a file for a JPEG when it starts with a marker SOI, fill bytes before it allowed.
    const size_t size = file.size();
    size_t soi = 0;
    while (soi < size && file[soi] == 0xFF) ++soi;
    if (soi == 0 || soi >= size || file[soi] != 0xD8) return nullptr;
    auto byteAt = [&file, size](size_t at) -> size_t { return at < size ? file[at] : 0; };
    auto isRestart = [](uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; };
    size_t at = soi + 1;
    size_t scans = 0;
    uint64_t work = 0;
    JpegFrame frame;
    while (at + 1 < size) {
        if (file[at] != 0xFF || file[at + 1] == 0xFF) {  // padding, or a fill byte before a marker
            ++at;
            continue;
        }
        const uint8_t marker = file[at + 1];
        at += 2;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) continue;  // no length
        const size_t length = byteAt(at) << 8 | byteAt(at + 1);
        if (marker == 0xC4) {
            size_t table = at + 2;
            for (size_t left = length >= 2 ? length - 2 : 0; left > 0;) {
                size_t codes = 0;
                for (size_t i = 1; i <= 16; ++i) codes += byteAt(table + i);
                if (codes > 256) return "corrupt JPEG: a Huffman table of more than 256 codes";
                table += 17 + codes;
                left = left > 17 + codes ? left - 17 - codes : 0;
            }
        }
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) frame = readJpegFrame(file, at, length, marker);
        if (marker == 0xDA) {
            if (++scans > size_t(maxJpegScans)) return jpegScansReason;
            work += jpegScanWork(file, at, frame);
            if (work > maxJpegScanWork) return jpegScanWorkReason;
        }
        at += length;
        if (marker == 0xDA)
            while (at + 1 < size && !(file[at] == 0xFF && file[at + 1] != 0x00 && !isRestart(file[at + 1]))) ++at;
    }
    return nullptr;
}

}  // namespace pixelate::tools

// Every allocation of the decoders counts against the memory a picture may take.
#define STBI_MALLOC(size) pixelate::tools::decoderRealloc(nullptr, size)
#define STBI_REALLOC(block, size) pixelate::tools::decoderRealloc(block, size)
#define STBI_FREE(block) pixelate::tools::decoderFree(block)
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <climits>
#include <cstring>

namespace pixelate::tools {

bool decodersCanRead(const std::vector<uint8_t> &file, std::string &reason) {
    const char *refusal = jpegRefusal(file);
    if (refusal == nullptr) return true;
    reason = refusal;
    return false;
}

namespace {

// The header reader of the format the file's signature names, as stb_image has one
// per format: its failure says what is wrong where trying them all in turn says only
// that none took the file.
std::string headerFailure(const std::vector<uint8_t> &file) {
    int (*info)(stbi__context *, int *, int *, int *) = nullptr;
    switch (pictureFormatOf(file)) {
        case PictureFormat::png: info = stbi__png_info; break;
        case PictureFormat::jpeg: info = stbi__jpeg_info; break;
        case PictureFormat::bmp: info = stbi__bmp_info; break;
        case PictureFormat::gif: info = stbi__gif_info; break;
        case PictureFormat::tga:  // no signature: trying it says no more than that it is none
        case PictureFormat::unknown: return "unknown image type";
    }
    stbi__context context;
    stbi__start_mem(&context, file.data(), int(file.size()));
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi__g_failure_reason = nullptr;
    if (info(&context, &width, &height, &channels) != 0) return "";
    return stbi__g_failure_reason != nullptr ? stbi__g_failure_reason : "";
}

}  // namespace

bool readPictureSize(const std::vector<uint8_t> &file, int &width, int &height, std::string *reason) {
    std::string unread;
    if (file.empty() || file.size() > maxPictureFileBytes || !decodersCanRead(file, unread)) {
        if (reason != nullptr) *reason = file.empty() ? "" : unread.empty() ? fileTooLargeReason : unread;
        return false;
    }
    int channels = 0;
    if (stbi_info_from_memory(file.data(), int(file.size()), &width, &height, &channels) != 0) {
        // A BMP's sides are signed: a negative height lists the rows top first, as the
        // decoder reads it; a negative width is none a picture has.
        const bool bmp = pictureFormatOf(file) == PictureFormat::bmp;
        if (bmp && height < 0 && height != INT_MIN) height = -height;
        if (!bmp || width >= 0) return true;
        if (reason != nullptr) *reason = "bad BMP";
        return false;
    }
    if (reason != nullptr) *reason = headerFailure(file);
    return false;
}

bool isTga(const std::vector<uint8_t> &file) {
    if (file.empty() || file.size() > maxPictureFileBytes) return false;
    stbi__context context;
    stbi__start_mem(&context, file.data(), int(file.size()));
    return stbi__tga_test(&context) != 0;
}

bool decodeRgba(const std::vector<uint8_t> &file, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &reason) {
    if (file.empty() || file.size() > maxPictureFileBytes) {
        reason = file.empty() ? "" : fileTooLargeReason;
        return false;
    }
    if (!decodersCanRead(file, reason)) return false;
    int channels = 0;
    decoderRefused = false;
    stbi__g_failure_reason = nullptr;  // a reason left from an earlier file is not this one's
    stbi_uc *pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        const char *failure = stbi_failure_reason();
        reason = decoderRefused ? "decoding it takes more than " + std::to_string(maxDecoderBytes >> 20) + " MiB"
                 : failure != nullptr ? failure
                                      : "";
        return false;
    }
    // The header, read first, was within the limits; the decoded size is held to them too.
    if (width < 1 || height < 1 || width > maxPictureFileSide || height > maxPictureFileSide ||
        int64_t{width} * height > maxPicturePixels) {
        stbi_image_free(pixels);
        reason = width < 1 || height < 1 ? "it has no pixels" : "it decodes to more pixels than its header gives";
        return false;
    }
    rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace pixelate::tools
