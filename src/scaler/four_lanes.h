// The fast road of four pixels to a vector, shared by the sources that build it for an
// instruction set: the baseline (SSE2 on x86-64, 128-bit SIMD in WebAssembly, plain
// registers on a 32-bit x86 without SSE2) and the SSE2 road of 32-bit x86. Everything here
// has internal linkage, so each source's copy keeps its own instructions.
#ifndef PIXELATE_SCALER_FOUR_LANES_H
#define PIXELATE_SCALER_FOUR_LANES_H

#include "roads.h"
#include "steps.h"

namespace pixelate::scaler {
namespace {

// The baseline: four pixels in a vector register, as every x86-64 (SSE2) and other
// targets have them; loads and stores go through memcpy, so any alignment will do.
// Passed by reference: by value, their ABI varies on 32-bit x86.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));

void load4(Pixels4 &v, const uint32_t *p) { std::memcpy(&v, p, sizeof v); }

void store4(uint32_t *p, const Pixels4 &v) { std::memcpy(p, &v, sizeof v); }

// An enlargement by exactly 2 or 4 (a block size that divides the region): each source
// pixel twice or four times, four source pixels at a time. Writes exactly d pixels.
void writeDoubledRow(uint32_t *out, const uint32_t *in, int64_t d) {
    int64_t i = 0;
    for (; i + 8 <= d; i += 8) {
        Pixels4 v;
        load4(v, in + i / 2);
        const Pixels4 low = __builtin_shufflevector(v, v, 0, 0, 1, 1), high = __builtin_shufflevector(v, v, 2, 2, 3, 3);
        store4(out + i, low);
        store4(out + i + 4, high);
    }
    for (; i < d; ++i) out[i] = in[i / 2];
}

void writeQuadrupledRow(uint32_t *out, const uint32_t *in, int64_t d) {
    int64_t i = 0;
    for (; i + 16 <= d; i += 16) {
        Pixels4 v;
        load4(v, in + i / 4);
        const Pixels4 quad[4] = {__builtin_shufflevector(v, v, 0, 0, 0, 0), __builtin_shufflevector(v, v, 1, 1, 1, 1),
                                 __builtin_shufflevector(v, v, 2, 2, 2, 2), __builtin_shufflevector(v, v, 3, 3, 3, 3)};
        for (int q = 0; q < 4; ++q) store4(out + i + 4 * q, quad[q]);
    }
    for (; i < d; ++i) out[i] = in[i / 4];
}

// Store4 may run up to three pixels past a run's end: the next run, or the slack after
// the piece, takes them.
constexpr int64_t kPieceSlack = 3;

// Destination columns [first, end) of an enlargement of s source columns to d, into
// out: runs of one colour, d / s or d / s + 1 columns long, in ascending order.
void buildEnlargedPiece(uint32_t *out, const uint32_t *in, int64_t s, int64_t d, int64_t first, int64_t end) {
    int64_t k = enlargedSamples(s, d, first).value;
    Steps next = runStarts(k + 1, s, d);
    for (int64_t i = first; i < end; ++k, advance(next)) {
        const int64_t runEnd = min64(next.value, end);
        const Pixels4 v = {in[k], in[k], in[k], in[k]};
        for (int64_t n = i; n < runEnd; n += 4) store4(out + (n - first), v);
        i = runEnd;
    }
}

// One row of a shrink of s source columns to d: only the sampled pixels are read.
void gatherShrunkRow(uint32_t *out, const uint32_t *in, int64_t s, int64_t d) {
    if (d == 1) {
        out[0] = in[columnSamples(s, d, 0).value];
        return;
    }
    if (s == 2 * d) {
        // Columns keep the last of each pair: the odd pixels, four from eight at a time.
        int64_t i = 0;
        for (; i + 4 <= d; i += 4) {
            Pixels4 a, b;
            load4(a, in + 2 * i);
            load4(b, in + 2 * i + 4);
            const Pixels4 odd = __builtin_shufflevector(a, b, 1, 3, 5, 7);
            store4(out + i, odd);
        }
        for (; i < d; ++i) out[i] = in[2 * i + 1];
        return;
    }
    if (s == 4 * d) {
        // The last of each four: lane 3 of four loads, gathered in two steps.
        int64_t i = 0;
        for (; i + 4 <= d; i += 4) {
            Pixels4 v0, v1, v2, v3;
            load4(v0, in + 4 * i);
            load4(v1, in + 4 * i + 4);
            load4(v2, in + 4 * i + 8);
            load4(v3, in + 4 * i + 12);
            const Pixels4 high01 = __builtin_shufflevector(v0, v1, 2, 6, 3, 7);
            const Pixels4 high23 = __builtin_shufflevector(v2, v3, 2, 6, 3, 7);
            const Pixels4 last = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
            store4(out + i, last);
        }
        for (; i < d; ++i) out[i] = in[4 * i + 3];
        return;
    }
    if (s % d == 0) {
        // Groups of a = s / d pixels, each keeping its last.
        const int64_t a = s / d;
        for (int64_t i = 0; i < d; ++i) out[i] = in[a * i + a - 1];
        return;
    }
    Steps k = columnSamples(s, d, 0);
    for (int64_t i = 0; i < d; ++i, advance(k)) out[i] = in[k.value];
}

// Writes destination rows [0, rows) from one source row in: every row of a band is the same.
void writeRowGroup(uint32_t *out, int64_t stride, int64_t rows, const uint32_t *in, int64_t s, int64_t d) {
    switch (scaleOf(s, d)) {
        case Scale::equal:
            copyRows(out, stride, rows, in, d);
            return;
        case Scale::shrink:
            gatherShrunkRow(out, in, s, d);
            copyRows(out + stride, stride, rows - 1, out, d);
            return;
        case Scale::enlarge: {
            // By 2 or 4 the first row is written in place and copied into the others.
            if (d == 2 * s || d == 4 * s) {
                (d == 2 * s ? writeDoubledRow : writeQuadrupledRow)(out, in, d);
                copyRows(out + stride, stride, rows - 1, out, d);
                return;
            }
            // Copies run fastest when source and destination share their address modulo 16.
            alignas(16) uint32_t storage[3 + kPieceColumns + kPieceSlack];
            uint32_t *piece = storage + (reinterpret_cast<uintptr_t>(out) / sizeof(uint32_t)) % 4;
            for (int64_t first = 0; first < d; first += kPieceColumns) {
                const int64_t end = min64(first + kPieceColumns, d);
                buildEnlargedPiece(piece, in, s, d, first, end);
                copyRows(out + first, stride, rows, piece, end - first);
            }
            return;
        }
    }
}

inline void copyFourLanes(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect) {
    const int64_t dstStride = dst.stride, srcStride = src.stride;
    uint32_t *out = dst.pixels + dstRect.y * dstStride + dstRect.x;
    const uint32_t *in = src.pixels + srcRect.y * srcStride + srcRect.x;
    forEachBand(srcRect.height, dstRect.height, [&](int64_t row, int64_t first, int64_t rows) {
        writeRowGroup(out + first * dstStride, dstStride, rows, in + row * srcStride, srcRect.width, dstRect.width);
    });
}

}  // namespace
}  // namespace pixelate::scaler

#endif
