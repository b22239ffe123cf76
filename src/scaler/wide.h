// The wide fast roads of StretchBlt, for N pixels to a vector (8 for AVX2, 16 for
// AVX-512): a map of source columns per piece, read by shuffles of lanes known only at
// run time, which GCC's generic vectors build. Included by one source per instruction
// set, each compiled with its own target flags; everything here has internal linkage.
#ifndef PIXELATE_SCALER_WIDE_H
#define PIXELATE_SCALER_WIDE_H

#include "roads.h"
#include "steps.h"

namespace pixelate::scaler {
namespace {

// The source column of each destination column of a piece, and how a chunk of N
// destination columns reads them: from its first column's source on, vectors * N pixels,
// one shuffle. Chunks that would read past the source surface's row, the ragged ends
// of a row and a shrink by more than about 4 (vectors = 0) go pixel by pixel.
struct ColumnMap {
    int32_t source[kPieceColumns];
    int64_t columns;   // in the piece
    int64_t readable;  // a chunk starting before this column reads inside the source row
    int32_t vectors;   // 1, 2 or 4; 0 if more
    int64_t step;      // source[i + N] - source[i] if the same for every i, else -1
};

template <int N>
inline void mapColumns(ColumnMap &m, int64_t s, int64_t d, int64_t from, int64_t columns, int64_t available) {
    Steps k = columnSamples(s, d, from);
    for (int64_t i = 0; i < columns; ++i, advance(k)) m.source[i] = static_cast<int32_t>(k.value);
    m.columns = columns;
    int64_t span = 0;
    for (int64_t i = 0; i + N <= columns; ++i) span = max64(span, m.source[i + N - 1] - m.source[i] + 1);
    m.vectors = span <= N ? 1 : span <= 2 * N ? 2 : span <= 4 * N ? 4 : 0;
    int64_t r = 0;
    while (m.vectors > 0 && r < columns && m.source[r] + int64_t{m.vectors} * N <= available) ++r;
    m.readable = r;
    m.step = columns > N ? m.source[N] - m.source[0] : -1;
    for (int64_t i = 0; m.step >= 0 && i + N < columns; ++i)
        if (m.source[i + N] - m.source[i] != m.step) m.step = -1;
}

inline void mapPixels(uint32_t *out, const uint32_t *in, const ColumnMap &m, int64_t from, int64_t to) {
    for (int64_t i = from; i < to; ++i) out[i] = in[m.source[i]];
}

// N pixels to a vector, and lane numbers for a shuffle of them.
template <int N>
struct Wide {
    typedef uint32_t Pixels __attribute__((vector_size(4 * N)));
    typedef int32_t Lanes __attribute__((vector_size(4 * N)));
};

// N destination pixels from source pixels in[0 .. Vectors * N): lane t takes in[lanes[t]].
template <int N, int Vectors>
inline void pickChunk(uint32_t *out, const uint32_t *in, const typename Wide<N>::Lanes &lanes) {
    typedef typename Wide<N>::Pixels Pixels;
    typedef typename Wide<N>::Lanes Lanes;
    Pixels v0, v1, v2, v3, picked;
    std::memcpy(&v0, in, sizeof v0);
    if constexpr (Vectors == 1) {
        picked = __builtin_shuffle(v0, lanes);
    } else {
        std::memcpy(&v1, in + N, sizeof v1);
        picked = __builtin_shuffle(v0, v1, lanes);
    }
    if constexpr (Vectors == 4) {
        // Lanes count modulo 2N in a shuffle of two vectors.
        std::memcpy(&v2, in + 2 * N, sizeof v2);
        std::memcpy(&v3, in + 3 * N, sizeof v3);
        const Lanes low = lanes < 2 * N;
        picked = low ? picked : __builtin_shuffle(v2, v3, lanes);
    }
    std::memcpy(out, &picked, sizeof picked);
}

// Destination columns [i, i + N) of a piece from the map; i < m.readable.
template <int N, int Vectors>
inline void mapChunk(uint32_t *out, const uint32_t *in, const ColumnMap &m, int64_t i) {
    const int32_t first = m.source[i];
    typename Wide<N>::Lanes lanes;
    std::memcpy(&lanes, m.source + i, sizeof lanes);
    lanes -= first;
    pickChunk<N, Vectors>(out + i, in + first, lanes);
}

// A row of the piece: a chunk at each end, overlapping the chunks between, which start
// where out is aligned to a vector so that no store splits a cache line.
template <int N, int Vectors>
inline void mapRow(uint32_t *out, const uint32_t *in, const ColumnMap &m) {
    if (m.columns < N || m.readable == 0) return mapPixels(out, in, m, 0, m.columns);
    mapChunk<N, Vectors>(out, in, m, 0);
    int64_t i = static_cast<int64_t>((0 - reinterpret_cast<uintptr_t>(out) / sizeof(uint32_t)) % N);
    i = i == 0 ? N : i;
    if (m.step >= 0 && i + N <= m.columns && i < m.readable) {
        // A periodic map: every chunk from here on picks the same lanes, m.step further on.
        typename Wide<N>::Lanes lanes;
        std::memcpy(&lanes, m.source + i, sizeof lanes);
        lanes -= m.source[i];
        for (const uint32_t *from = in + m.source[i]; i + N <= m.columns && i < m.readable; i += N, from += m.step)
            pickChunk<N, Vectors>(out + i, from, lanes);
    }
    for (; i + N <= m.columns && i < m.readable; i += N) mapChunk<N, Vectors>(out, in, m, i);
    if (i >= m.columns) return;
    if (m.columns - N < m.readable) return mapChunk<N, Vectors>(out, in, m, m.columns - N);
    mapPixels(out, in, m, i, m.columns);
}

template <int N>
inline void writeMappedRow(uint32_t *out, const uint32_t *in, const ColumnMap &m) {
    switch (m.vectors) {
        case 1: return mapRow<N, 1>(out, in, m);
        case 2: return mapRow<N, 2>(out, in, m);
        case 4: return mapRow<N, 4>(out, in, m);
        default: return mapPixels(out, in, m, 0, m.columns);
    }
}

// Copies the row at out into the rows - 1 rows below it. Rows that follow each other in
// memory take one forward string move whose source trails its destination by a row, so
// each row is read back as it was written: one instruction for the band.
inline void copyRowBelow(uint32_t *out, int64_t stride, int64_t rows, int64_t columns) {
    if (rows < 2) return;
    if (stride != columns) return copyRows(out + stride, stride, rows - 1, out, columns);
    void *to = out + columns;
    const void *from = out;
    size_t bytes = static_cast<size_t>((rows - 1) * columns) * sizeof(uint32_t);
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}

// Rows written from their source rows through the map, piece by piece. A band of three
// rows or more is built once in a piece on the stack, in the L1 cache, and copied into
// its first row and from there into the others; one or two rows are built in place.
// Measured (docs/performance.md): copies write into the last-level cache faster than
// vector stores do, and copying a finished row beats building every row again, except
// in a band of two.
template <int N>
inline void copyFastWide(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect) {
    const int64_t dstStride = dst.stride, srcStride = src.stride;
    uint32_t *out = dst.pixels + dstRect.y * dstStride + dstRect.x;
    const uint32_t *in = src.pixels + srcRect.y * srcStride + srcRect.x;
    if (srcRect.width == dstRect.width) {
        forEachBand(srcRect.height, dstRect.height, [&](int64_t row, int64_t first, int64_t rows) {
            copyRows(out + first * dstStride, dstStride, rows, in + row * srcStride, dstRect.width);
        });
        return;
    }
    // Eight lanes gain nothing on the baseline's fixed shuffles for columns scaled by 2 or 4
    // either way (measured, docs/performance.md).
    if (N == 8 && hasFixedShuffles(srcRect.width, dstRect.width)) return copyFastBaseline(dst, dstRect, src, srcRect);
    ColumnMap m;
    // The piece shares the destination's address modulo 64 bytes, for the copies.
    alignas(64) uint32_t storage[15 + kPieceColumns];
    uint32_t *piece = storage + (reinterpret_cast<uintptr_t>(out) / sizeof(uint32_t)) % 16;
    for (int64_t from = 0; from < dstRect.width; from += kPieceColumns) {
        mapColumns<N>(m, srcRect.width, dstRect.width, from, min64(dstRect.width - from, kPieceColumns), int64_t{src.width} - srcRect.x);
        forEachBand(srcRect.height, dstRect.height, [&](int64_t row, int64_t first, int64_t rows) {
            uint32_t *o = out + first * dstStride + from;
            if (rows <= 2) {
                for (int64_t r = 0; r < rows; ++r, o += dstStride) writeMappedRow<N>(o, in + row * srcStride, m);
                return;
            }
            writeMappedRow<N>(piece, in + row * srcStride, m);
            std::memcpy(o, piece, static_cast<size_t>(m.columns) * sizeof(uint32_t));
            copyRowBelow(o, dstStride, rows, m.columns);
        });
    }
}

}  // namespace
}  // namespace pixelate::scaler

#endif
