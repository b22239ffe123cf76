// The exact scaler: StretchBlt's copies between 32-bit surfaces, sampling, clipping and
// answering as GDI does under Wine (the measured rules are in docs/gdi-rules.md), with no
// platform call and no allocation. The stand-in's StretchBlt and the plug-in's Draw both
// copy through it.
#ifndef PIXELATE_SCALER_SCALER_H
#define PIXELATE_SCALER_SCALER_H

#include <cstdint>

namespace pixelate::scaler {

struct Surface {
    uint32_t *pixels;
    int32_t stride;  // pixels from one row to the next; negative walks a bottom-up bitmap from its top
    int32_t width;
    int32_t height;
};

struct Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Stretch modes as SetStretchBltMode takes them.
constexpr int32_t kBlackOnWhite = 1;
constexpr int32_t kWhiteOnBlack = 2;
constexpr int32_t kColorOnColor = 3;
constexpr int32_t kHalftone = 4;

// Copies srcRect of src into dstRect of dst, scaling each
// axis by the ratio of the extents; mode is the destination's stretch mode. Returns
// what StretchBlt returns. Never touches a pixel outside either surface. Where
// stretchMatchesGdi is false it refuses instead: returns 0 and writes nothing.
// src and dst are either the same surface or do not overlap in memory.
int32_t stretchCopy(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode);

// stretchCopy by its exact per-pixel road alone. stretchCopy takes a faster one for the
// copies pixelate issues (distinct surfaces, rectangles inside them, COLORONCOLOR where
// an axis shrinks); both give the same pixels and result for every argument.
int32_t stretchCopyExact(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode);

// Whether stretchCopy reproduces GDI for these arguments (pixels and result). False
// only far outside what pixelate issues: halftone mode, extents whose product
// reaches 2^31, a width or height of -2^31, a mirrored axis whose source rectangle
// is partly off its surface, or a mirrored copy within one surface that overlaps.
bool stretchMatchesGdi(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode);

// A surface of width x height pixels of 1 to 4 bytes: top is the top row's first byte,
// rowBytes the step from one row to the next (negative walks a bottom-up bitmap from its top).
struct ByteSurface {
    uint8_t *top;
    int64_t rowBytes;
    int32_t pixelBytes;
    int32_t width;
    int32_t height;
};

// A table of source coordinates, one per destination column or row, entry i at
// entries[i * step].
struct Table {
    const uint32_t *entries;
    int32_t step;
    int32_t at(int32_t i) const { return static_cast<int32_t>(entries[int64_t{i} * step]); }
};

enum class Direction : int32_t { columns, rows };

// Whether the first count entries lie in [first, end).
bool tableInside(const Table &table, int32_t count, int32_t first, int32_t end);

// Writes dstRect of dst: destination column dstRect.x + i takes source column columns.at(i),
// row dstRect.y + j source row rows.at(j), as whole pixels (COLORONCOLOR). Both surfaces
// have dst.pixelBytes per pixel and do not overlap; every table entry and every
// destination pixel must lie inside its surface (tableInside).
void copyByTables(const ByteSurface &dst, const Rect &dstRect, const ByteSurface &src, const Table &columns,
                  const Table &rows);

// Whether a table of dstLen entries is the exact rule's sampling of srcLen source
// columns or rows from srcPos on: then stretchCopy writes what copyByTables would.
bool followsRule(const Table &table, int32_t srcPos, int32_t srcLen, int32_t dstLen, Direction direction);

// The fast road is built for several instruction sets; at load it takes the widest the
// CPU runs, capped by the environment variable PIXELATE_SCALER_ROAD where the platform
// reads it (Linux x86-64 here; the Windows DLL through its attach routine). All give the
// same pixels. x86-64 builds by GCC (Windows too) run the baseline (SSE2), AVX2 or
// AVX-512; 32-bit x86 builds the baseline without SSE2, so it runs on any processor, and
// SSE2 where the processor has it; everything else runs the baseline alone.
enum class Road : int32_t { baseline, sse2, avx2, avx512 };
struct RoadName {
    Road road;
    const char *name;
};
// Every road's name, narrowest first: the one place the names are written.
constexpr RoadName kRoadNames[] = {
    {Road::baseline, "baseline"}, {Road::sse2, "sse2"}, {Road::avx2, "avx2"}, {Road::avx512, "avx512"}};

const char *roadName(Road road);
// Whether the road is built here and the CPU runs it.
bool roadRuns(Road road);
Road roadInUse();
// Switches the fast road to road; false, changing nothing, if it does not run here.
bool useRoad(Road road);
// Caps the fast road at the road named ("baseline", "sse2", "avx2", "avx512"): switches
// to the widest road built here that the CPU runs and that is no wider, so never to one
// the CPU lacks. False, changing nothing, for a null pointer or a name of no road built here.
bool capRoad(const char *name);

}  // namespace pixelate::scaler

#endif
