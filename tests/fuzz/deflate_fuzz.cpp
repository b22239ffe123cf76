// Our deflate writer on any bytes, written in pieces of any sizes at either effort, read
// back by zlib: the same bytes. The input's first byte picks the effort and seeds the
// piece sizes; the rest is the data.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deflate.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    std::vector<uint8_t> stream;
    const auto sink = [&stream](const uint8_t *bytes, size_t count) {
        stream.insert(stream.end(), bytes, bytes + count);
    };
    pixelate::codec::ZlibWriter writer(
        sink, (control & 1) != 0 ? pixelate::codec::Effort::fast : pixelate::codec::Effort::thorough);
    // Pieces of 0 to 2^k bytes, k from the control byte, sizes from a small generator.
    uint32_t state = 0x9e3779b9u ^ control;
    const uint32_t mask = (1u << (1 + (control >> 1) % 17)) - 1;
    for (size_t at = 0; at < size;) {
        state = state * 1664525u + 1013904223u;
        const size_t piece = std::min<size_t>(size - at, (state >> 8) & mask);
        writer.write(data + at, piece);
        at += piece;
    }
    writer.finish();
    std::vector<uint8_t> back(size + 1);
    uLongf length = uLongf(back.size());
    check(uncompress(back.data(), &length, stream.data(), uLong(stream.size())) == Z_OK);
    check(length == size);
    check(size == 0 || std::memcmp(back.data(), data, size) == 0);
    return 0;
}
