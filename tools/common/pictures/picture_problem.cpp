// Decoder failures in words. The decoders read past a file's end as zeros, so a
// file cut short fails with whatever the zeros break next (a chunk named "IDA", a
// missing marker); the file's own structure is walked first to tell that case apart.
#include <cstring>

#include "decoders.h"
#include "picture.h"
#include "picture_formats.h"

namespace pixelate::tools {

namespace {

uint32_t bigEndian32(const std::vector<uint8_t> &file, size_t at) {
    return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
}

uint32_t littleEndian16(const std::vector<uint8_t> &file, size_t at) { return uint32_t(file[at + 1]) << 8 | file[at]; }

uint32_t littleEndian32(const std::vector<uint8_t> &file, size_t at) {
    return uint32_t(file[at + 3]) << 24 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 1]) << 8 | file[at];
}

// Chunks follow the signature, each length, type, data and CRC; IEND ends the file.
bool pngEndsEarly(const std::vector<uint8_t> &file) {
    const uint64_t size = file.size();
    uint64_t at = 8;
    while (at + 8 <= size) {
        const uint64_t end = at + 12 + bigEndian32(file, size_t(at));
        if (end > size) return true;
        if (std::memcmp(&file[size_t(at) + 4], "IEND", 4) == 0) return false;
        at = end;
    }
    return true;
}

// Segments with a length after the start-of-image marker, the entropy-coded data
// after each scan up to the next marker; the end-of-image marker ends the file.
bool jpegEndsEarly(const std::vector<uint8_t> &file) {
    const size_t size = file.size();
    size_t at = 0;
    while (at < size && file[at] == 0xFF) ++at;
    ++at;  // the D8 of the start marker
    while (at + 1 < size) {
        if (file[at] != 0xFF || file[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const uint8_t marker = file[at + 1];
        at += 2;
        if (marker == 0xD9) return false;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
        if (at + 2 > size) return true;
        const size_t length = size_t(file[at]) << 8 | file[at + 1];
        if (at + length > size) return true;
        at += length;
        if (marker != 0xDA) continue;
        // Entropy-coded data: FF 00 is a data byte, FF D0 to D7 a restart marker.
        auto isRestart = [](uint8_t code) { return code >= 0xD0 && code <= 0xD7; };
        while (at + 1 < size && !(file[at] == 0xFF && file[at + 1] != 0x00 && !isRestart(file[at + 1]))) ++at;
    }
    return true;
}

// Sub-blocks, each a length byte and its data, up to an empty one. Returns the
// offset after them, or 0 when the file ends first.
size_t gifSubBlocksEnd(const std::vector<uint8_t> &file, size_t at) {
    while (at < file.size()) {
        if (file[at] == 0) return at + 1;
        at += 1 + size_t(file[at]);
    }
    return 0;
}

// The screen descriptor and its colour table, then extensions and images up to the trailer.
bool gifEndsEarly(const std::vector<uint8_t> &file) {
    const size_t size = file.size();
    if (size < 13) return true;
    size_t at = 13 + ((file[10] & 0x80) != 0 ? 3 * (size_t{2} << (file[10] & 7)) : 0);
    while (at < size) {
        const uint8_t block = file[at];
        if (block == 0x3B) return false;
        if (block == 0x21) {
            at = at + 2 <= size ? gifSubBlocksEnd(file, at + 2) : 0;
        } else if (block == 0x2C) {
            if (at + 10 > size) return true;
            const uint8_t flags = file[at + 9];
            at += 10 + ((flags & 0x80) != 0 ? 3 * (size_t{2} << (flags & 7)) : 0);
            at = at + 1 <= size ? gifSubBlocksEnd(file, at + 1) : 0;
        } else {
            return false;  // not a block: damaged, not cut short
        }
        if (at == 0) return true;
    }
    return true;
}

// The file header, the info header of the size it gives, and the rows from the
// offset the file header gives, each padded to 4 bytes (the last one's padding may be
// missing). Run-length and embedded data are not rows: the decoder refuses them.
bool bmpEndsEarly(const std::vector<uint8_t> &file) {
    const uint64_t size = file.size();
    if (size < 18) return true;
    const uint64_t infoSize = littleEndian32(file, 14);
    if (size < 14 + infoSize) return true;
    const uint64_t offset = littleEndian32(file, 10);
    if (size <= offset) return true;
    uint64_t width = 0;
    uint64_t rows = 0;
    uint64_t bits = 0;
    if (infoSize == 12) {
        width = littleEndian16(file, 18);
        rows = littleEndian16(file, 20);
        bits = littleEndian16(file, 24);
    } else if (infoSize >= 40) {
        const int64_t height = int32_t(littleEndian32(file, 22));
        if (int32_t(littleEndian32(file, 18)) < 0) return false;  // damaged: a width is never negative
        width = littleEndian32(file, 18);
        rows = uint64_t(height < 0 ? -height : height);  // negative: top row first
        bits = littleEndian16(file, 28);
        const uint32_t compression = littleEndian32(file, 30);
        if (compression != 0 && compression != 3) return false;
    }
    if (width == 0 || rows == 0 || bits == 0) return false;
    const uint64_t rowBytes = (width * bits + 7) / 8;
    const uint64_t stride = (width * bits + 31) / 32 * 4;
    const uint64_t left = size - offset;
    return rows - 1 > left / stride || (rows - 1) * stride + rowBytes > left;
}

// The header, the picture's ID, the colour map as the decoder reads it (only for a
// mapped picture, after as many bytes as its first entry's index), then the pixels:
// raw, or in packets of a count byte and one pixel (a run) or count pixels.
bool tgaEndsEarly(const std::vector<uint8_t> &file) {
    const uint64_t size = file.size();
    if (size < 18) return true;
    const bool mapped = file[1] == 1;
    const uint64_t mapEntry = (uint64_t{file[7]} + 7) / 8;
    uint64_t at = 18 + uint64_t{file[0]};
    if (mapped) at += littleEndian16(file, 3) + littleEndian16(file, 5) * mapEntry;
    const uint64_t pixelBytes = mapped ? (file[16] == 8 ? 1 : 2) : (uint64_t{file[16]} + 7) / 8;
    uint64_t pixels = uint64_t{littleEndian16(file, 12)} * littleEndian16(file, 14);
    if (file[2] < 8) return at + pixels * pixelBytes > size;
    while (pixels > 0) {
        if (at >= size) return true;
        const uint8_t packet = file[size_t(at++)];
        const uint64_t count = uint64_t{packet & 0x7fu} + 1 < pixels ? uint64_t{packet & 0x7fu} + 1 : pixels;
        at += (packet & 0x80) != 0 ? pixelBytes : count * pixelBytes;
        pixels -= count;
    }
    return at > size;
}

bool endsEarly(PictureFormat format, const std::vector<uint8_t> &file) {
    switch (format) {
        case PictureFormat::png: return pngEndsEarly(file);
        case PictureFormat::jpeg: return jpegEndsEarly(file);
        case PictureFormat::gif: return gifEndsEarly(file);
        case PictureFormat::bmp: return bmpEndsEarly(file);
        case PictureFormat::tga: return tgaEndsEarly(file);
        default: return false;
    }
}

enum class Kind { notAPicture, endsEarly, noPixels, tooLarge, outOfMemory, unsupported, damagedHeader, damagedData };

struct DecoderReason {
    const char *word;
    Kind kind;
    const char *sentence;  // for unsupported variants: what the file is and what to do
};

// Every short reason the PNG, JPEG, BMP, TGA and GIF decoders give.
constexpr DecoderReason decoderReasons[] = {
    {"unknown image type", Kind::notAPicture, nullptr},
    {"bad png sig", Kind::notAPicture, nullptr},
    {"not BMP", Kind::notAPicture, nullptr},
    {"not GIF", Kind::notAPicture, nullptr},
    {"no SOI", Kind::notAPicture, nullptr},
    {"outofdata", Kind::endsEarly, nullptr},
    {"read past buffer", Kind::endsEarly, nullptr},
    {"not enough pixels", Kind::endsEarly, nullptr},
    {"0-pixel image", Kind::noPixels, nullptr},
    {"0 width", Kind::noPixels, nullptr},
    {"too large", Kind::tooLarge, nullptr},
    {"outofmem", Kind::outOfMemory, nullptr},
    {"only 8-bit", Kind::unsupported,
     "it is a JPEG of 12 bits per sample, which the decoder does not read: save it as an 8-bit JPEG or a PNG"},
    {"no header height", Kind::unsupported,
     "it is a JPEG whose height follows the picture data (a DNL marker), which the decoder does not read: save "
     "it again as a JPEG or a PNG"},
    {"BMP RLE", Kind::unsupported,
     "it is a run-length compressed BMP, which the decoder does not read: save it uncompressed or as a PNG"},
    {"BMP JPEG/PNG", Kind::unsupported,
     "it is a BMP holding JPEG or PNG data, which the decoder does not read: save it as a PNG"},
    {"unknown BMP", Kind::unsupported,
     "it is a BMP with a header version the decoder does not read: save it again as a BMP or a PNG"},
    // The PNG's compressed rows, a JPEG's coded blocks, a GIF's codes.
    {"bad zlib header", Kind::damagedData, nullptr},
    {"bad codelengths", Kind::damagedData, nullptr},
    {"bad code lengths", Kind::damagedData, nullptr},
    {"bad huffman code", Kind::damagedData, nullptr},
    {"bad dist", Kind::damagedData, nullptr},
    {"zlib corrupt", Kind::damagedData, nullptr},
    {"no preset dict", Kind::damagedData, nullptr},
    {"bad compression", Kind::damagedData, nullptr},
    {"output buffer limit", Kind::damagedData, nullptr},
    {"invalid filter", Kind::damagedData, nullptr},
    {"no IDAT", Kind::damagedData, nullptr},
    {"can't merge dc and ac", Kind::damagedData, nullptr},
    {"no clear code", Kind::damagedData, nullptr},
    {"too many codes", Kind::damagedData, nullptr},
    {"illegal code in raster", Kind::damagedData, nullptr},
    // Headers, chunks, markers, tables and palettes.
    {"1/2/4/8/16-bit only", Kind::damagedHeader, nullptr},
    {"first not IHDR", Kind::damagedHeader, nullptr},
    {"multiple IHDR", Kind::damagedHeader, nullptr},
    {"bad IHDR len", Kind::damagedHeader, nullptr},
    {"bad ctype", Kind::damagedHeader, nullptr},
    {"bad comp method", Kind::damagedHeader, nullptr},
    {"bad filter method", Kind::damagedHeader, nullptr},
    {"bad interlace method", Kind::damagedHeader, nullptr},
    {"invalid PLTE", Kind::damagedHeader, nullptr},
    {"no PLTE", Kind::damagedHeader, nullptr},
    {"bad tRNS len", Kind::damagedHeader, nullptr},
    {"tRNS after IDAT", Kind::damagedHeader, nullptr},
    {"tRNS before PLTE", Kind::damagedHeader, nullptr},
    {"tRNS with alpha", Kind::damagedHeader, nullptr},
    {"bad sizes", Kind::damagedHeader, nullptr},
    {"invalid width", Kind::damagedHeader, nullptr},
    {"bad AC huff", Kind::damagedHeader, nullptr},
    {"bad DC huff", Kind::damagedHeader, nullptr},
    {"bad APP len", Kind::damagedHeader, nullptr},
    {"bad COM len", Kind::damagedHeader, nullptr},
    {"bad DHT header", Kind::damagedHeader, nullptr},
    {"bad DNL height", Kind::damagedHeader, nullptr},
    {"bad DNL len", Kind::damagedHeader, nullptr},
    {"bad DQT table", Kind::damagedHeader, nullptr},
    {"bad DQT type", Kind::damagedHeader, nullptr},
    {"bad DRI len", Kind::damagedHeader, nullptr},
    {"bad H", Kind::damagedHeader, nullptr},
    {"bad V", Kind::damagedHeader, nullptr},
    {"bad TQ", Kind::damagedHeader, nullptr},
    {"bad SOF len", Kind::damagedHeader, nullptr},
    {"bad SOS", Kind::damagedHeader, nullptr},
    {"bad SOS component count", Kind::damagedHeader, nullptr},
    {"bad SOS len", Kind::damagedHeader, nullptr},
    {"bad component count", Kind::damagedHeader, nullptr},
    {"expected marker", Kind::damagedHeader, nullptr},
    {"unknown marker", Kind::damagedHeader, nullptr},
    {"no SOF", Kind::damagedHeader, nullptr},
    {"bad BMP", Kind::damagedHeader, nullptr},
    {"bad offset", Kind::damagedHeader, nullptr},
    {"bad bpp", Kind::damagedHeader, nullptr},
    {"bad masks", Kind::damagedHeader, nullptr},
    {"invalid", Kind::damagedHeader, nullptr},
    {"bad palette", Kind::damagedHeader, nullptr},
    {"bad Image Descriptor", Kind::damagedHeader, nullptr},
    {"missing color table", Kind::damagedHeader, nullptr},
    {"unknown code", Kind::damagedHeader, nullptr},
};

const DecoderReason *findReason(const std::string &word) {
    for (const DecoderReason &reason : decoderReasons)
        if (word == reason.word) return &reason;
    return nullptr;
}

}  // namespace

bool pixelDataEndsEarly(const std::vector<uint8_t> &file) {
    const PictureFormat format = pictureFormatOf(file);
    return (format == PictureFormat::bmp || format == PictureFormat::tga || format == PictureFormat::png) &&
           endsEarly(format, file);
}

std::string describeDecoderFailure(const std::vector<uint8_t> &file, const std::string &decoderReason) {
    const PictureFormat format = pictureFormatOf(file);
    // A file of no known format is named as a file, not as a format it is not.
    const std::string what =
        format == PictureFormat::unknown ? "the file" : std::string("the ") + pictureFormatName(format) + " file";
    if (file.empty()) return "the file is empty";
    if (format != PictureFormat::unknown && endsEarly(format, file)) return "the file ends early: it may be cut short";
    const DecoderReason *reason = findReason(decoderReason);
    // No reason: the decoder stopped in the picture data without naming why.
    const bool known = format != PictureFormat::unknown;
    const Kind kind = reason != nullptr        ? reason->kind
                      : decoderReason.empty() ? (known ? Kind::damagedData : Kind::notAPicture)
                                              : Kind::unsupported;
    switch (kind) {
        case Kind::notAPicture:
            if (format == PictureFormat::unknown) return "the file is not a " + pictureFormatList() + " picture";
            return what + " is damaged: its header is invalid";
        case Kind::endsEarly: return "the file ends early: it may be cut short";
        case Kind::noPixels: return "it has no pixels";
        case Kind::tooLarge: return what + " gives a size too large to decode";
        case Kind::outOfMemory: return "there is not enough memory to decode it";
        case Kind::damagedHeader: return what + " is damaged: its header is invalid";
        case Kind::damagedData: return what + " is damaged: its picture data is invalid";
        case Kind::unsupported: break;
    }
    return reason != nullptr ? reason->sentence : decoderReason;
}

}  // namespace pixelate::tools
