#include "webp_container.h"

namespace pixelate::codec {

namespace {

void putTag(std::vector<uint8_t> &bytes, const char *tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

void putLittleEndian(std::vector<uint8_t> &bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

std::vector<uint8_t> animationHead(int32_t width, int32_t height) {
    std::vector<uint8_t> head;
    // "RIFF Header": the size of what follows these 8 bytes, then the form type.
    putTag(head, "RIFF");
    putLittleEndian(head, 0, 4);
    putTag(head, "WEBP");
    // "Extended File Format": VP8X with the animation flag and the canvas size less one.
    putTag(head, "VP8X");
    putLittleEndian(head, 10, 4);
    putLittleEndian(head, 0x02, 4);
    putLittleEndian(head, uint32_t(width - 1), 3);
    putLittleEndian(head, uint32_t(height - 1), 3);
    // "Animation": the background colour (opaque white, as B, G, R, A) and the loop count (0: forever).
    putTag(head, "ANIM");
    putLittleEndian(head, 6, 4);
    putLittleEndian(head, 0xffffffffu, 4);
    putLittleEndian(head, 0, 2);
    return head;
}

std::vector<uint8_t> frameHead(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t durationMs,
                               uint64_t bitstreamSize) {
    const uint64_t padded = bitstreamSize + (bitstreamSize & 1);
    std::vector<uint8_t> head;
    // "ANMF": offsets in units of 2, the frame's size less one, the duration, and the flags
    // (drawn over the canvas without blending, then kept).
    putTag(head, "ANMF");
    putLittleEndian(head, uint32_t(16 + 8 + padded), 4);
    putLittleEndian(head, uint32_t(left / 2), 3);
    putLittleEndian(head, uint32_t(top / 2), 3);
    putLittleEndian(head, uint32_t(width - 1), 3);
    putLittleEndian(head, uint32_t(height - 1), 3);
    putLittleEndian(head, durationMs, 3);
    putLittleEndian(head, 0x02, 1);
    // "Simple File Format (Lossless)": the VP8L chunk's head; its data is the bitstream.
    putTag(head, "VP8L");
    putLittleEndian(head, uint32_t(bitstreamSize), 4);
    return head;
}

std::vector<uint8_t> riffSizeField(uint64_t fileSize) {
    std::vector<uint8_t> field;
    putLittleEndian(field, uint32_t(fileSize - 8), 4);
    return field;
}

}  // namespace pixelate::codec
