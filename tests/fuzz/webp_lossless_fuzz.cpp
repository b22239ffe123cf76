// Our WebP lossless encoder on any picture, split into strips for 1 to 4 threads, read
// back by the WebP library: the same pixels. The input's first bytes give the width,
// the threads and the stride's extra columns; the rest are the pixels, 3 bytes each.
#include <webp/decode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "webp_lossless.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    // Ten bits give the width, from 1 to 1024: data[0] = 0x2A and data[1] = 0x05 give 1 + (42 | 1
    // << 8) = 299.
    const int32_t width = 1 + (data[0] | (data[1] & 3) << 8);
    // The upper six bits of data[1] pick 1 to 4 threads; 0x05 gives 1 + 1 % 4 = 2.
    const int threads = 1 + (data[1] >> 2) % 4;
    const size_t stride = size_t(width) + data[2] % 4;
    data += 3;
    size -= 3;
    // Only whole rows of 3-byte pixels are used: 10 bytes at width 2 give 10 / 3 / 2 = 1 row, and
    // the rest is ignored.
    const int32_t height = int32_t(size / 3 / size_t(width));
    if (height < 1) return 0;
    // The stride's extra columns keep this filler; only the first width columns of each row are
    // written below.
    std::vector<uint32_t> pixels(stride * size_t(height), 0xdeadbeef);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t *p = data + 3 * (size_t(y) * size_t(width) + size_t(x));
            pixels[size_t(y) * stride + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    const pixelate::codec::LosslessImage image(pixels.data(), stride, width, height, threads, [] { return true; });
    check(image.ok());
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(image.size() >> (8 * i)));
    image.writeTo([&](const uint8_t *bytes, size_t count) { file.insert(file.end(), bytes, bytes + count); });
    // RIFF chunks are padded to an even length.
    if (image.size() % 2 != 0) file.push_back(0);
    // The RIFF size counts everything after the first 8 bytes: a 101-byte image gives a 122-byte
    // file, so 114.
    for (int i = 0; i < 4; ++i) file[size_t(4 + i)] = uint8_t((file.size() - 8) >> (8 * i));
    int decodedWidth = 0;
    int decodedHeight = 0;
    uint8_t *decoded = WebPDecodeBGRA(file.data(), file.size(), &decodedWidth, &decodedHeight);
    check(decoded != nullptr);
    check(decodedWidth == width && decodedHeight == height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t *bgra = decoded + 4 * (size_t(y) * size_t(width) + size_t(x));
            // Reassembled as 0xAARRGGBB. The input pixels carry alpha 0, and the check expects the
            // decoder to give 0xff.
            const uint32_t got = uint32_t(bgra[0]) | uint32_t(bgra[1]) << 8 | uint32_t(bgra[2]) << 16 |
                                 uint32_t(bgra[3]) << 24;
            check(got == (pixels[size_t(y) * stride + size_t(x)] | 0xff000000u));
        }
    WebPFree(decoded);
    return 0;
}
