// The index rules of StretchBlt's fast roads as steps over destination offsets, shared by
// the baseline and the wide roads. Everything here has internal linkage: the wide
// roads include it in sources built for other instruction sets, whose copies of these
// functions must never stand in for the baseline's.
#ifndef PIXELATE_SCALER_STEPS_H
#define PIXELATE_SCALER_STEPS_H

#include <cstdint>
#include <cstring>

#include "scaler.h"

namespace pixelate::scaler {
namespace {

inline int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// A shrink of s source columns (s >= 2) to one keeps source column s - 2: unmirrored,
// the group is 0 .. s - 2 (0 .. 1 when s is 2) and columns keep a group's last but one.
inline int64_t keptColumnOfOne(int64_t s) { return s - 2; }

// The fast road, for the copies pixelate issues: distinct surfaces, positive extents,
// both rectangles wholly inside their surfaces, and COLORONCOLOR wherever an axis
// shrinks (any mode when none does, as folding a one-pixel group changes nothing).
// Every destination pixel is then written with the sample the index rules give, so
// only the sampled source pixels are read and rows that sample one source row are
// written from it together.

// floor((start + step * n) / den) for n = 0, 1, 2, ... with no division per step;
// start >= 0, step >= 0, den > 0.
struct Steps {
    int64_t value, rest;       // the quotient and remainder for the current n
    int64_t whole, part, den;  // step = whole * den + part
};

inline Steps stepsOf(int64_t start, int64_t step, int64_t den) {
    return Steps{start / den, start % den, step / den, step % den, den};
}

inline void advance(Steps &steps) {
    steps.value += steps.whole;
    steps.rest += steps.part;
    if (steps.rest >= steps.den) {
        steps.value += 1;
        steps.rest -= steps.den;
    }
}

// The index rules of sourceOf for an unmirrored, unclipped axis, as Steps over the
// destination offsets i: shrinking columns keep a group's last pixel,
// floor((2s(i + 1) + d) / 2d) - 1, except a shrink to one pixel, which keeps s - 2;
// shrinking rows keep the first, floor((2si + d) / 2d); an enlargement reads
// floor(((2i + 1)s - 1) / 2d), so source pixel k starts its run of destination pixels
// at floor((2dk + s) / 2s).
enum class Scale { equal, shrink, enlarge };

inline Scale scaleOf(int64_t srcLen, int64_t dstLen) {
    return dstLen == srcLen ? Scale::equal : dstLen < srcLen ? Scale::shrink : Scale::enlarge;
}

inline Steps enlargedSamples(int64_t s, int64_t d, int64_t from) { return stepsOf((2 * from + 1) * s - 1, 2 * s, 2 * d); }

inline Steps rowSamples(int64_t s, int64_t d) {
    switch (scaleOf(s, d)) {
        case Scale::equal: return stepsOf(0, 1, 1);
        case Scale::shrink: return stepsOf(d, 2 * s, 2 * d);
        case Scale::enlarge: break;
    }
    return enlargedSamples(s, d, 0);
}

// Columns from destination column from on.
inline Steps columnSamples(int64_t s, int64_t d, int64_t from) {
    switch (scaleOf(s, d)) {
        case Scale::equal: return stepsOf(from, 1, 1);
        case Scale::shrink:
            if (d == 1) return stepsOf(keptColumnOfOne(s), 0, 1);
            return stepsOf(2 * s * (from + 1) - d, 2 * s, 2 * d);
        case Scale::enlarge: break;
    }
    return enlargedSamples(s, d, from);
}

// The first destination pixel of source pixel k, k + 1, ... in an enlargement.
inline Steps runStarts(int64_t k, int64_t s, int64_t d) { return stepsOf(2 * d * k + s, 2 * d, 2 * s); }

inline int64_t runStart(int64_t k, int64_t s, int64_t d) { return runStarts(k, s, d).value; }

// Calls visit(sourceRow, firstRow, rows) for every band of destination rows that sample
// one source row. An enlargement goes bottom-up: a copy that wrote its destination
// top-down just before (pixelate's shrink) left the last rows in the cache, and so do
// these writes for the next copy that reads the top rows first.
template <typename Visit>
inline void forEachBand(int64_t s, int64_t d, Visit &&visit) {
    if (scaleOf(s, d) == Scale::enlarge) {
        for (int64_t k = s - 1; k >= 0; --k) {
            const int64_t first = runStart(k, s, d);
            visit(k, first, runStart(k + 1, s, d) - first);
        }
        return;
    }
    Steps k = rowSamples(s, d);
    for (int64_t j = 0; j < d; ++j, advance(k)) visit(k.value, j, int64_t{1});
}

// A row of pixels copied whole. On x86 one string move: the C runtime a Windows build
// calls for memcpy may copy rows of this size several times slower.
inline void copyRow(uint32_t *out, const uint32_t *in, int64_t columns) {
#if defined(__x86_64__) || defined(__i386__)
    void *to = out;
    const void *from = in;
    size_t bytes = static_cast<size_t>(columns) * sizeof(uint32_t);
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
#else
    std::memcpy(out, in, static_cast<size_t>(columns) * sizeof(uint32_t));
#endif
}

inline void copyRows(uint32_t *out, int64_t stride, int64_t rows, const uint32_t *in, int64_t columns) {
    for (int64_t r = 0; r < rows; ++r, out += stride) copyRow(out, in, columns);
}

// Any enlargement that is not by 2 or 4, and any row of the wide roads, is built
// in pieces of this many columns.
constexpr int64_t kPieceColumns = 2048;

}  // namespace
}  // namespace pixelate::scaler

#endif
