#include "stretch.h"

#include <cstdlib>
#include <cstring>

namespace pixelate_win32 {
namespace {

// One axis of a copy. A negative extent is normalised first: the rectangle covers
// x + w + 1 .. x and the axis is mirrored. All offsets below count from the
// normalised rectangle's first pixel; 64-bit so no sum or product can overflow.
struct Axis {
    int64_t dstX, dstExt, srcX, srcExt;  // as given
    int64_t dstPos, dstLen, srcPos, srcLen;
    bool dstFlip, srcFlip;
    bool keepLast;         // columns keep the last source pixel of a group, rows the first
    int64_t dstLo, dstHi;  // offsets of the destination rectangle on its surface, [lo, hi)
    int64_t srcLo, srcHi;  // same for the source rectangle
};

// Where one destination pixel of an axis reads: the sampled source offset and the
// source span that a combining mode folds together.
struct Source {
    int64_t kept, lo, hi;
};

enum class Verdict { nothing, refuse, draw };

int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// False if the rectangle misses the surface on this axis.
bool setUpAxis(Axis *a, int32_t dstPos, int32_t dstExt, int32_t dstSurf, int32_t srcPos, int32_t srcExt,
               int32_t srcSurf, bool columns) {
    a->dstX = dstPos;
    a->dstExt = dstExt;
    a->srcX = srcPos;
    a->srcExt = srcExt;
    a->dstFlip = dstExt < 0;
    a->srcFlip = srcExt < 0;
    a->dstLen = a->dstFlip ? -int64_t{dstExt} : dstExt;
    a->srcLen = a->srcFlip ? -int64_t{srcExt} : srcExt;
    a->dstPos = a->dstFlip ? int64_t{dstPos} + dstExt + 1 : dstPos;
    a->srcPos = a->srcFlip ? int64_t{srcPos} + srcExt + 1 : srcPos;
    a->keepLast = columns;
    a->dstLo = max64(0, -a->dstPos);
    a->dstHi = min64(a->dstLen, dstSurf - a->dstPos);
    a->srcLo = max64(0, -a->srcPos);
    a->srcHi = min64(a->srcLen, srcSurf - a->srcPos);
    return a->dstLo < a->dstHi && a->srcLo < a->srcHi;
}

// Whether GDI's visible-rectangle test passes when scaling. The visible source, taken
// from the rectangle's origin (one pixel further for a negative extent), is scaled by
// the signed ratio of the extents with division truncating toward zero, placed at the
// destination's origin, widened by one pixel on each side and cut to the visible
// destination; that is mapped back the same way in the other direction and cut to the
// visible source. Both cuts must leave pixels. Needs scalable(a).
bool scaledOverlap(const Axis &a) {
    auto project = [](int64_t *lo, int64_t *hi, int64_t fromOrigin, int64_t fromExt, int64_t toOrigin,
                      int64_t toExt) {
        const int64_t origin = fromOrigin + (fromExt < 0 ? 1 : 0);
        int64_t l = (*lo - origin) * toExt / fromExt, h = (*hi - origin) * toExt / fromExt;
        if (l > h) {
            const int64_t t = l;
            l = h;
            h = t;
        }
        *lo = l + toOrigin - 1;
        *hi = h + toOrigin + 1;
    };
    int64_t lo = a.srcPos + a.srcLo, hi = a.srcPos + a.srcHi;
    project(&lo, &hi, a.srcX, a.srcExt, a.dstX, a.dstExt);
    lo = max64(lo, a.dstPos + a.dstLo);
    hi = min64(hi, a.dstPos + a.dstHi);
    if (lo >= hi) return false;
    project(&lo, &hi, a.dstX, a.dstExt, a.srcX, a.srcExt);
    return max64(lo, a.srcPos + a.srcLo) < min64(hi, a.srcPos + a.srcHi);
}

// Source of destination offset j on axis a; false if that pixel is not written.
// Index rules for logical offsets i (destination) and k (source), s and d the extents:
//   same size:    k = i.
//   enlarging:    k = floor(((2i + 1) s - 1) / 2d), the pixel under i's centre, ties to the lower one.
//   shrinking:    source k belongs to destination floor(((2k + 1) d - 1) / 2s); so group i runs from
//                 floor((2si + d) / 2d) to floor((2s(i + 1) + d) / 2d) - 1. Columns sample the group's
//                 last pixel, rows its first.
//   to one pixel: unmirrored, the group is 0 .. s - 2 (0 .. 1 when s is 2) and columns sample s - 2;
//                 mirrored, the group is the whole source and columns sample s - 1.
// A mirrored axis maps logical offsets from the far end. A group wholly off the source
// surface writes nothing; one partly off samples its nearest pixel on the surface.
bool sourceOf(const Axis &a, int64_t j, Source *out) {
    const int64_t s = a.srcLen, d = a.dstLen;
    const int64_t i = a.dstFlip ? d - 1 - j : j;
    int64_t first, last, kept;
    bool pairToOne = false;  // the 2 -> 1 case folds only the sampled pixel
    if (d == s) {
        first = last = kept = i;
    } else if (d > s) {
        first = last = kept = ((2 * i + 1) * s - 1) / (2 * d);
    } else if (d == 1) {
        first = 0;
        if (!a.dstFlip && !a.srcFlip) {
            last = s == 2 ? 1 : s - 2;
            kept = a.keepLast ? s - 2 : 0;
            pairToOne = s == 2;
        } else {
            last = s - 1;
            kept = a.keepLast ? s - 1 : 0;
        }
    } else {
        first = (2 * s * i + d) / (2 * d);
        last = (2 * s * (i + 1) + d) / (2 * d) - 1;
        kept = a.keepLast ? last : first;
    }
    if (a.srcFlip) {
        const int64_t firstLogical = first;
        first = s - 1 - last;
        last = s - 1 - firstLogical;
        kept = s - 1 - kept;
    }
    if (last < a.srcLo || first >= a.srcHi) return false;
    out->kept = min64(max64(kept, a.srcLo), a.srcHi - 1);
    out->lo = pairToOne ? out->kept : max64(first, a.srcLo);
    out->hi = pairToOne ? out->kept : min64(last, a.srcHi - 1);
    return true;
}

bool anyWritten(const Axis &a) {
    Source src;
    for (int64_t j = a.dstLo; j < a.dstHi; ++j)
        if (sourceOf(a, j, &src)) return true;
    return false;
}

bool scalable(const Axis &a) {
    constexpr int64_t kMaxExtent = (int64_t{1} << 30) - 1;
    constexpr int64_t kMaxProduct = (int64_t{1} << 31) - 1;
    return a.srcLen <= kMaxExtent && a.dstLen <= kMaxExtent && (a.srcLen + 1) * (a.dstLen + 1) <= kMaxProduct;
}

bool clippedSource(const Axis &a) { return a.srcLo > 0 || a.srcHi < a.srcLen; }

bool unscaledWithClippedSource(const Axis &a) { return a.srcLen == a.dstLen && clippedSource(a); }

bool mirroredWithClippedSource(const Axis &a) {
    return a.srcFlip != a.dstFlip && clippedSource(a);
}

// Rows do not overlap: a negative stride runs them upward in memory from the top row.
bool validSurface(const Surface &s) {
    return s.pixels != nullptr && s.width > 0 && s.height > 0 && (s.stride >= s.width || -int64_t{s.stride} >= s.width);
}

bool sameSurface(const Surface &a, const Surface &b) {
    return a.pixels == b.pixels && a.stride == b.stride && a.width == b.width && a.height == b.height;
}

Verdict plan(const Surface &dst, const Rect &d, const Surface &src, const Rect &s, int32_t mode, Axis *ax,
             Axis *ay) {
    if (!validSurface(dst) || !validSurface(src)) return Verdict::refuse;
    // A zero extent succeeds without drawing.
    if (d.width == 0 || d.height == 0 || s.width == 0 || s.height == 0) return Verdict::nothing;
    // -2^31 has no magnitude in 32 bits; GDI faults or fails there.
    constexpr int32_t kMin = INT32_MIN;
    if (d.width == kMin || d.height == kMin || s.width == kMin || s.height == kMin) return Verdict::refuse;
    if (mode < kBlackOnWhite || mode > kColorOnColor) return Verdict::refuse;
    if (!setUpAxis(ax, d.x, d.width, dst.width, s.x, s.width, src.width, true)) return Verdict::nothing;
    if (!setUpAxis(ay, d.y, d.height, dst.height, s.y, s.height, src.height, false)) return Verdict::nothing;
    // A mirror with a clipped source shifts GDI's output by rules not reproduced here.
    if (mirroredWithClippedSource(*ax) || mirroredWithClippedSource(*ay)) return Verdict::refuse;
    if (ax->srcLen == ax->dstLen && ay->srcLen == ay->dstLen) {
        // Unscaled: the plain intersection of both rectangles' visible parts.
        if (max64(ax->srcLo, ax->dstLo) >= min64(ax->srcHi, ax->dstHi)) return Verdict::nothing;
        if (max64(ay->srcLo, ay->dstLo) >= min64(ay->srcHi, ay->dstHi)) return Verdict::nothing;
    } else {
        // GDI scales in 32-bit arithmetic; past these bounds it wraps.
        if (!scalable(*ax) || !scalable(*ay)) return Verdict::refuse;
        // An unscaled axis of a scaled copy fills GDI's widened destination rectangle,
        // reading past the visible source when that is clipped; not reproducible safely.
        if (unscaledWithClippedSource(*ax) || unscaledWithClippedSource(*ay)) return Verdict::refuse;
        if (!scaledOverlap(*ax) || !scaledOverlap(*ay)) return Verdict::nothing;
    }
    if (sameSurface(dst, src) && (ax->srcFlip || ax->dstFlip || ay->srcFlip || ay->dstFlip)) {
        // A mirror within one surface reads as from a snapshot; refuse if it would read what it wrote.
        const bool xMeet = max64(ax->srcPos + ax->srcLo, ax->dstPos + ax->dstLo) <
                           min64(ax->srcPos + ax->srcHi, ax->dstPos + ax->dstHi);
        const bool yMeet = max64(ay->srcPos + ay->srcLo, ay->dstPos + ay->dstLo) <
                           min64(ay->srcPos + ay->srcHi, ay->dstPos + ay->dstHi);
        if (xMeet && yMeet) return Verdict::refuse;
    }
    return Verdict::draw;
}

// Visits the written destination offsets of an axis in an order that lets a copy
// within one surface read every source pixel before it is overwritten: GDI reads as
// from a snapshot of the source. Each destination reads a span that lies left of it,
// right of it, or over it ("own"); spans rise with the offset. A shrink goes from the
// own pixels outward, an enlargement or a plain copy from both ends inward. (A mirrored
// copy within one surface gets here only when source and destination do not meet.)
template <typename Visit>
void visitInOrder(const Axis &a, bool spans, Visit &&visit) {
    enum Side { left, own, right };
    auto sideOf = [&](int64_t j, const Source &src) {
        const int64_t at = a.dstPos + j;
        const int64_t lo = a.srcPos + (spans ? src.lo : src.kept);
        const int64_t hi = a.srcPos + (spans ? src.hi : src.kept);
        return hi < at ? left : lo > at ? right : own;
    };
    auto pass = [&](Side side, bool ascending) {
        for (int64_t n = 0; n < a.dstHi - a.dstLo; ++n) {
            const int64_t j = ascending ? a.dstLo + n : a.dstHi - 1 - n;
            Source src;
            if (sourceOf(a, j, &src) && sideOf(j, src) == side) visit(j, src);
        }
    };
    if (a.dstLen < a.srcLen) {
        pass(own, true);
        pass(left, false);
        pass(right, true);
    } else {
        pass(right, true);
        pass(left, false);
        pass(own, true);
    }
}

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

Steps stepsOf(int64_t start, int64_t step, int64_t den) {
    return Steps{start / den, start % den, step / den, step % den, den};
}

void advance(Steps &s) {
    s.value += s.whole;
    s.rest += s.part;
    if (s.rest >= s.den) {
        s.value += 1;
        s.rest -= s.den;
    }
}

// The index rules of sourceOf for an unmirrored, unclipped axis, as Steps over the
// destination offsets i: shrinking columns keep a group's last pixel,
// floor((2s(i + 1) + d) / 2d) - 1, except a shrink to one pixel, which keeps s - 2;
// shrinking rows keep the first, floor((2si + d) / 2d); an enlargement reads
// floor(((2i + 1)s - 1) / 2d), so source pixel k starts its run of destination pixels
// at floor((2dk + s) / 2s).
enum class Scale { equal, shrink, enlarge };

Scale scaleOf(int64_t srcLen, int64_t dstLen) {
    return dstLen == srcLen ? Scale::equal : dstLen < srcLen ? Scale::shrink : Scale::enlarge;
}

Steps enlargedSamples(int64_t s, int64_t d, int64_t from) { return stepsOf((2 * from + 1) * s - 1, 2 * s, 2 * d); }

Steps rowSamples(int64_t s, int64_t d) {
    switch (scaleOf(s, d)) {
        case Scale::equal: return stepsOf(0, 1, 1);
        case Scale::shrink: return stepsOf(d, 2 * s, 2 * d);
        case Scale::enlarge: break;
    }
    return enlargedSamples(s, d, 0);
}

// Columns from destination column from on; a shrink needs d > 1.
Steps columnSamples(int64_t s, int64_t d, int64_t from) {
    switch (scaleOf(s, d)) {
        case Scale::equal: return stepsOf(from, 1, 1);
        case Scale::shrink: return stepsOf(2 * s * (from + 1) - d, 2 * s, 2 * d);
        case Scale::enlarge: break;
    }
    return enlargedSamples(s, d, from);
}

// The first destination pixel of source pixel k, k + 1, ... in an enlargement.
Steps runStarts(int64_t k, int64_t s, int64_t d) { return stepsOf(2 * d * k + s, 2 * d, 2 * s); }

int64_t runStart(int64_t k, int64_t s, int64_t d) { return runStarts(k, s, d).value; }

// Calls visit(sourceRow, firstRow, rows) for every band of destination rows that sample
// one source row. An enlargement goes bottom-up: a copy that wrote its destination
// top-down just before (pixelate's shrink) left the last rows in the cache, and so do
// these writes for the next copy that reads the top rows first.
template <typename Visit>
void forEachBand(int64_t s, int64_t d, Visit &&visit) {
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

void copyRows(uint32_t *out, int64_t stride, int64_t rows, const uint32_t *in, int64_t columns) {
    for (int64_t r = 0; r < rows; ++r, out += stride)
        std::memcpy(out, in, static_cast<size_t>(columns) * sizeof(uint32_t));
}

// Any enlargement that is not by 2 or 4, and any row of the wide variants, is built
// in pieces of this many columns.
constexpr int64_t kPieceColumns = 2048;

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
        out[0] = in[s - 2];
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

// Needs fastPathApplies and plan's verdict to draw.
void copyFastBaseline(const Surface &dst, const Rect &d, const Surface &src, const Rect &s) {
    const int64_t dstStride = dst.stride, srcStride = src.stride;
    uint32_t *out = dst.pixels + d.y * dstStride + d.x;
    const uint32_t *in = src.pixels + s.y * srcStride + s.x;
    forEachBand(s.height, d.height, [&](int64_t row, int64_t first, int64_t rows) {
        writeRowGroup(out + first * dstStride, dstStride, rows, in + row * srcStride, s.width, d.width);
    });
}

// The AVX2 and AVX-512 variants: x86-64 builds by GCC, whose generic vectors shuffle by
// lanes known only at run time, outside Windows, where GCC misaligns spilled AVX
// registers on the stack. Everything else has the baseline alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
#define PIXELATE_WIN32_WIDE 1

// Whether the baseline scales columns s -> d by fixed shuffles.
bool hasFixedShuffles(int64_t s, int64_t d) { return s == 2 * d || s == 4 * d || d == 2 * s || d == 4 * s; }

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
void mapColumns(ColumnMap &m, int64_t s, int64_t d, int64_t from, int64_t columns, int64_t available) {
    if (d == 1) {
        m.source[0] = static_cast<int32_t>(s - 2);
    } else {
        Steps k = columnSamples(s, d, from);
        for (int64_t i = 0; i < columns; ++i, advance(k)) m.source[i] = static_cast<int32_t>(k.value);
    }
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

void mapPixels(uint32_t *out, const uint32_t *in, const ColumnMap &m, int64_t from, int64_t to) {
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
void pickChunk(uint32_t *out, const uint32_t *in, const typename Wide<N>::Lanes &lanes) {
    typedef typename Wide<N>::Pixels Pixels;
    typedef typename Wide<N>::Lanes Lanes;
    Pixels a, b, c, d, picked;
    std::memcpy(&a, in, sizeof a);
    if constexpr (Vectors == 1) {
        picked = __builtin_shuffle(a, lanes);
    } else {
        std::memcpy(&b, in + N, sizeof b);
        picked = __builtin_shuffle(a, b, lanes);
    }
    if constexpr (Vectors == 4) {
        // Lanes count modulo 2N in a shuffle of two vectors.
        std::memcpy(&c, in + 2 * N, sizeof c);
        std::memcpy(&d, in + 3 * N, sizeof d);
        const Lanes low = lanes < 2 * N;
        picked = low ? picked : __builtin_shuffle(c, d, lanes);
    }
    std::memcpy(out, &picked, sizeof picked);
}

// Destination columns [i, i + N) of a piece from the map; i < m.readable.
template <int N, int Vectors>
void mapChunk(uint32_t *out, const uint32_t *in, const ColumnMap &m, int64_t i) {
    const int32_t first = m.source[i];
    typename Wide<N>::Lanes lanes;
    std::memcpy(&lanes, m.source + i, sizeof lanes);
    lanes -= first;
    pickChunk<N, Vectors>(out + i, in + first, lanes);
}

// A row of the piece: a chunk at each end, overlapping the chunks between, which start
// where out is aligned to a vector so that no store splits a cache line.
template <int N, int Vectors>
void mapRow(uint32_t *out, const uint32_t *in, const ColumnMap &m) {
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
void writeMappedRow(uint32_t *out, const uint32_t *in, const ColumnMap &m) {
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
void copyRowBelow(uint32_t *out, int64_t stride, int64_t rows, int64_t columns) {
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
void copyFastWide(const Surface &dst, const Rect &d, const Surface &src, const Rect &s) {
    const int64_t dstStride = dst.stride, srcStride = src.stride;
    uint32_t *out = dst.pixels + d.y * dstStride + d.x;
    const uint32_t *in = src.pixels + s.y * srcStride + s.x;
    if (s.width == d.width) {
        forEachBand(s.height, d.height, [&](int64_t row, int64_t first, int64_t rows) {
            copyRows(out + first * dstStride, dstStride, rows, in + row * srcStride, d.width);
        });
        return;
    }
    // Eight lanes gain nothing on the baseline's fixed shuffles for columns scaled by 2 or 4
    // either way (measured, docs/performance.md).
    if (N == 8 && hasFixedShuffles(s.width, d.width)) return copyFastBaseline(dst, d, src, s);
    ColumnMap m;
    // The piece shares the destination's address modulo 64 bytes, for the copies.
    alignas(64) uint32_t storage[15 + kPieceColumns];
    uint32_t *piece = storage + (reinterpret_cast<uintptr_t>(out) / sizeof(uint32_t)) % 16;
    for (int64_t from = 0; from < d.width; from += kPieceColumns) {
        mapColumns<N>(m, s.width, d.width, from, min64(d.width - from, kPieceColumns), int64_t{src.width} - s.x);
        forEachBand(s.height, d.height, [&](int64_t row, int64_t first, int64_t rows) {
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

__attribute__((target("avx2"), flatten)) void copyFastAvx2(const Surface &dst, const Rect &d, const Surface &src,
                                                           const Rect &s) {
    copyFastWide<8>(dst, d, src, s);
}

__attribute__((target("avx512f"), flatten)) void copyFastAvx512(const Surface &dst, const Rect &d,
                                                                const Surface &src, const Rect &s) {
    copyFastWide<16>(dst, d, src, s);
}
#endif

bool cpuRuns(StretchVariant v) {
    switch (v) {
        case StretchVariant::baseline: return true;
#ifdef PIXELATE_WIN32_WIDE
        case StretchVariant::avx2: return __builtin_cpu_init(), __builtin_cpu_supports("avx2");
        case StretchVariant::avx512: return __builtin_cpu_init(), __builtin_cpu_supports("avx512f");
#else
        default: break;
#endif
    }
    return false;
}

using CopyFast = void (*)(const Surface &dst, const Rect &d, const Surface &src, const Rect &s);

CopyFast copyFastOf(StretchVariant v) {
#ifdef PIXELATE_WIN32_WIDE
    if (v == StretchVariant::avx2) return copyFastAvx2;
    if (v == StretchVariant::avx512) return copyFastAvx512;
#endif
    (void)v;
    return copyFastBaseline;
}

// The widest variant the CPU runs, or the one PIXELATE_WIN32_STRETCH names if it runs it.
StretchVariant variantAtLoad() {
    StretchVariant chosen = StretchVariant::baseline;
    for (StretchVariant v : kStretchVariants)
        if (cpuRuns(v)) chosen = v;
#ifdef PIXELATE_WIN32_WIDE
    const char *named = std::getenv("PIXELATE_WIN32_STRETCH");
    for (StretchVariant v : kStretchVariants)
        if (named != nullptr && std::strcmp(named, stretchVariantName(v)) == 0 && cpuRuns(v)) chosen = v;
#endif
    return chosen;
}

// The baseline until the choice at load, which runs before anything can call in.
StretchVariant variantInUse = StretchVariant::baseline;
CopyFast copyFast = copyFastBaseline;

bool insideSurface(const Surface &surface, const Rect &r) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && int64_t{r.x} + r.width <= surface.width &&
           int64_t{r.y} + r.height <= surface.height;
}

// A surface's pixels lie in [first, end); its rows run upward in memory when the stride is negative.
bool apart(const Surface &a, const Surface &b) {
    const auto first = [](const Surface &s) {
        return reinterpret_cast<uintptr_t>(s.pixels + min64(0, int64_t{s.height - 1} * s.stride));
    };
    const auto end = [](const Surface &s) {
        return reinterpret_cast<uintptr_t>(s.pixels + max64(0, int64_t{s.height - 1} * s.stride) + s.width);
    };
    return end(a) <= first(b) || end(b) <= first(a);
}

bool fastPathApplies(const Surface &dst, const Rect &d, const Surface &src, const Rect &s, int32_t mode) {
    const bool shrinks = d.width < s.width || d.height < s.height;
    return validSurface(dst) && validSurface(src) && insideSurface(dst, d) && insideSurface(src, s) && apart(dst, src) &&
           (mode == kColorOnColor || (!shrinks && mode >= kBlackOnWhite && mode <= kWhiteOnBlack));
}

}  // namespace

bool stretchMatchesGdi(Surface dst, Rect d, Surface src, Rect s, int32_t mode) {
    Axis ax, ay;
    const Verdict v = plan(dst, d, src, s, mode, &ax, &ay);
    return v != Verdict::refuse;
}

int32_t stretchCopy(Surface dst, Rect d, Surface src, Rect s, int32_t mode) {
    if (!fastPathApplies(dst, d, src, s, mode)) return stretchCopyExact(dst, d, src, s, mode);
    Axis ax, ay;
    const Verdict v = plan(dst, d, src, s, mode, &ax, &ay);
    if (v != Verdict::draw) return v == Verdict::nothing ? 1 : 0;
    copyFast(dst, d, src, s);
    return 1;
}

const char *stretchVariantName(StretchVariant v) {
    switch (v) {
        case StretchVariant::baseline: return "baseline";
        case StretchVariant::avx2: return "avx2";
        case StretchVariant::avx512: return "avx512";
    }
    return "baseline";
}

bool stretchVariantRuns(StretchVariant v) { return cpuRuns(v); }

StretchVariant stretchVariant() { return variantInUse; }

bool useStretchVariant(StretchVariant v) {
    if (!cpuRuns(v)) return false;
    variantInUse = v;
    copyFast = copyFastOf(v);
    return true;
}

namespace {
[[maybe_unused]] const bool variantChosenAtLoad = useStretchVariant(variantAtLoad());
}  // namespace

int32_t stretchCopyExact(Surface dst, Rect d, Surface src, Rect s, int32_t mode) {
    Axis ax, ay;
    const Verdict v = plan(dst, d, src, s, mode, &ax, &ay);
    if (v == Verdict::nothing) return 1;
    if (v == Verdict::refuse) return 0;
    // GDI fails a copy whose visible rectangles meet but whose sampling writes nothing.
    if (!anyWritten(ax) || !anyWritten(ay)) return 0;
    // BLACKONWHITE and WHITEONBLACK fold a shrunk group with AND and OR; COLORONCOLOR
    // keeps one pixel. Growing axes have one-pixel groups, so folding changes nothing there.
    const bool fold = mode != kColorOnColor && (ax.dstLen < ax.srcLen || ay.dstLen < ay.srcLen);
    const bool useAnd = mode == kBlackOnWhite;
    // Offsets are on-surface by construction (sourceOf clips), so every index below is in bounds.
    visitInOrder(ay, fold, [&](int64_t row, const Source &sy) {
        const int64_t outRow = (ay.dstPos + row) * dst.stride + ax.dstPos;
        visitInOrder(ax, fold, [&](int64_t col, const Source &sx) {
            if (!fold) {
                dst.pixels[outRow + col] = src.pixels[(ay.srcPos + sy.kept) * src.stride + ax.srcPos + sx.kept];
                return;
            }
            uint32_t v = useAnd ? 0xFFFFFFFFu : 0u;
            for (int64_t y = sy.lo; y <= sy.hi; ++y) {
                const int64_t inRow = (ay.srcPos + y) * src.stride + ax.srcPos;
                for (int64_t x = sx.lo; x <= sx.hi; ++x)
                    v = useAnd ? (v & src.pixels[inRow + x]) : (v | src.pixels[inRow + x]);
            }
            dst.pixels[outRow + col] = v;
        });
    });
    return 1;
}

}  // namespace pixelate_win32
