// The exact road of StretchBlt: every copy GDI makes, pixel by pixel by its index
// rules, clipped and answered as GDI does. The fast roads are tested against it.
#include "roads.h"
#include "steps.h"

namespace pixelate::scaler {

// Rows do not overlap: a negative stride runs them upward in memory from the top row.
bool validSurface(const Surface &surface) {
    return surface.pixels != nullptr && surface.width > 0 && surface.height > 0 &&
           (surface.stride >= surface.width || -int64_t{surface.stride} >= surface.width);
}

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
            kept = a.keepLast ? keptColumnOfOne(s) : 0;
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

bool sameSurface(const Surface &a, const Surface &b) {
    return a.pixels == b.pixels && a.stride == b.stride && a.width == b.width && a.height == b.height;
}

Verdict planCopy(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect, int32_t mode, Axis *ax,
             Axis *ay) {
    if (!validSurface(dst) || !validSurface(src)) return Verdict::refuse;
    // A zero extent succeeds without drawing.
    if (dstRect.width == 0 || dstRect.height == 0 || srcRect.width == 0 || srcRect.height == 0) return Verdict::nothing;
    // -2^31 has no magnitude in 32 bits; GDI faults or fails there.
    constexpr int32_t kMin = INT32_MIN;
    if (dstRect.width == kMin || dstRect.height == kMin || srcRect.width == kMin || srcRect.height == kMin) return Verdict::refuse;
    if (mode < kBlackOnWhite || mode > kColorOnColor) return Verdict::refuse;
    if (!setUpAxis(ax, dstRect.x, dstRect.width, dst.width, srcRect.x, srcRect.width, src.width, true)) return Verdict::nothing;
    if (!setUpAxis(ay, dstRect.y, dstRect.height, dst.height, srcRect.y, srcRect.height, src.height, false)) return Verdict::nothing;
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

}  // namespace

bool stretchMatchesGdi(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode) {
    return judgeCopy(dst, dstRect, src, srcRect, mode) != Verdict::refuse;
}

Verdict judgeCopy(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect, int32_t mode) {
    Axis ax, ay;
    return planCopy(dst, dstRect, src, srcRect, mode, &ax, &ay);
}

int32_t stretchCopyExact(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode) {
    Axis ax, ay;
    const Verdict v = planCopy(dst, dstRect, src, srcRect, mode, &ax, &ay);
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

}  // namespace pixelate::scaler
