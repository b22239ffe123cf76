// Draw's two copies made by the exact scaler straight through the bits of the host's
// surface and of the work surface, where both are DIB sections of one format and the
// host's DC maps logical to device pixels one to one. The frame is GDI's own: which
// source column and row each destination column and row takes is asked of GDI (a
// one-row and a one-column StretchBlt on probe surfaces), and the copy follows the
// answer; where the answer is the scaler's own rule, its fast roads make the copy.
#include <windows.h>

#include <cstring>

#include "plugin.h"
#include "scaler.h"

namespace pixelate {

namespace {

constexpr uint32_t kUnwritten = 0xFFFFFFFFu;

// Bytes from one row of a DIB to the next: rows are padded to 4 bytes.
int64_t dibRowBytes(int32_t width, int32_t bitsPerPixel) { return (int64_t{width} * bitsPerPixel + 31) / 32 * 4; }

// A DIB section of a depth the scaler copies whole pixels of, with its bits.
bool describeDib(HBITMAP bitmap, DIBSECTION &dib) {
    std::memset(&dib, 0, sizeof dib);
    if (bitmap == nullptr || GetObject(bitmap, sizeof dib, &dib) != static_cast<int>(sizeof dib)) return false;
    const int32_t depth = dib.dsBm.bmBitsPixel;
    return dib.dsBm.bmBits != nullptr && dib.dsBm.bmWidth > 0 && dib.dsBm.bmHeight > 0 && dib.dsBm.bmPlanes == 1 &&
           (depth == 8 || depth == 16 || depth == 24 || depth == 32) &&
           (dib.dsBmih.biCompression == BI_RGB || dib.dsBmih.biCompression == BI_BITFIELDS);
}

bool sameFormat(const DIBSECTION &a, const DIBSECTION &b) {
    return a.dsBm.bmBitsPixel == b.dsBm.bmBitsPixel && a.dsBmih.biCompression == b.dsBmih.biCompression &&
           (a.dsBmih.biCompression != BI_BITFIELDS ||
            std::memcmp(a.dsBitfields, b.dsBitfields, sizeof a.dsBitfields) == 0);
}

// MM_TEXT, an identity world transform, origins at 0, left-to-right: logical pixels are
// device pixels. The transform is asked in GM_COMPATIBLE too: GDI may keep applying one
// set before the DC went back to that mode.
bool plainMapping(HDC dc) {
    POINT viewport{1, 1}, window{1, 1};
    XFORM transform{0, 0, 0, 0, 1, 1};
    return GetMapMode(dc) == MM_TEXT && GetGraphicsMode(dc) == GM_COMPATIBLE && GetWorldTransform(dc, &transform) &&
           transform.eM11 == 1.0f && transform.eM12 == 0.0f && transform.eM21 == 0.0f && transform.eM22 == 1.0f &&
           transform.eDx == 0.0f && transform.eDy == 0.0f && GetViewportOrgEx(dc, &viewport) &&
           GetWindowOrgEx(dc, &window) && viewport.x == 0 && viewport.y == 0 && window.x == 0 && window.y == 0 &&
           GetLayout(dc) == 0;
}

// A 32-bit top-down DIB section in a memory DC of its own, COLORONCOLOR.
bool makeProbeSurface(OwnCopies &own, int32_t index, int32_t width, int32_t height) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    own.probeDC[index] = dc;
    own.probeBitmap[index] = bitmap;
    if (bitmap == nullptr || bits == nullptr || dc == nullptr || SelectObject(dc, bitmap) == nullptr) return false;
    SetStretchBltMode(dc, COLORONCOLOR);
    own.probeBits[index] = static_cast<uint32_t *>(bits);
    return true;
}

// Which row of a surface is first in memory, learnt through GDI: the first pixel of memory
// row 0 and that of the last memory row take two different marks, and the DC's pixel
// (0, 0) is copied into a 1 x 1 surface of the same format; it shows one of the two marks.
// Asked only through a DC whose logical pixels are device pixels (plainMapping), so the
// copy reads one of the marked pixels whatever the surface holds. rows == 1 answers
// top-down. Both pixels are restored: the surface's picture is unchanged. Returns false
// if GDI's answer is neither mark.
bool learnRowOrder(HDC dc, uint8_t *bits, int64_t rowBytes, int32_t rows, int32_t pixelBytes, HDC reference,
                   const uint8_t *referenceBits, bool &bottomUp) {
    bottomUp = false;
    if (rows == 1) return true;
    uint8_t *first = bits;
    uint8_t *last = bits + (rows - 1) * rowBytes;
    uint8_t firstWas[4], lastWas[4], firstMark[4], lastMark[4];
    GdiFlush();
    std::memcpy(firstWas, first, pixelBytes);
    std::memcpy(lastWas, last, pixelBytes);
    // Two marks that differ in the low bits of their first byte: two colours in every format.
    std::memcpy(firstMark, firstWas, pixelBytes);
    std::memcpy(lastMark, firstWas, pixelBytes);
    firstMark[0] = static_cast<uint8_t>(firstWas[0] ^ 1);
    lastMark[0] = static_cast<uint8_t>(firstWas[0] ^ 2);
    std::memcpy(first, firstMark, pixelBytes);
    std::memcpy(last, lastMark, pixelBytes);
    const BOOL copied = BitBlt(reference, 0, 0, 1, 1, dc, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(last, lastWas, pixelBytes);
    std::memcpy(first, firstWas, pixelBytes);
    if (!copied) return false;
    if (std::memcmp(referenceBits, firstMark, pixelBytes) == 0) return true;
    bottomUp = std::memcmp(referenceBits, lastMark, pixelBytes) == 0;
    return bottomUp;
}

// A 1 x 1 surface in the host surface's format and colour table, through which GDI shows
// which row of a surface is first in memory.
struct Reference {
    HDC dc;
    HBITMAP bitmap;
    const uint8_t *bits;
};

bool makeReference(HDC source, const DIBSECTION &host, Reference &reference) {
    reference = Reference{CreateCompatibleDC(source), CreateCompatibleBitmap(source, 1, 1), nullptr};
    DIBSECTION dib;
    if (reference.dc == nullptr || !describeDib(reference.bitmap, dib) || !sameFormat(host, dib) ||
        SelectObject(reference.dc, reference.bitmap) == nullptr) {
        return false;
    }
    reference.bits = static_cast<const uint8_t *>(dib.dsBm.bmBits);
    return true;
}

void releaseReference(const Reference &reference) {
    if (reference.dc != nullptr) DeleteDC(reference.dc);
    if (reference.bitmap != nullptr) DeleteObject(reference.bitmap);
}

// dib's surface, selected into dc, from its top row down, whichever order its rows lie
// in; false if GDI's answer fits neither order.
bool learnRows(HDC dc, const DIBSECTION &dib, const Reference &reference, scaler::ByteSurface &rows) {
    auto *bits = static_cast<uint8_t *>(dib.dsBm.bmBits);
    const int64_t step = dibRowBytes(dib.dsBm.bmWidth, dib.dsBm.bmBitsPixel);
    const int32_t pixelBytes = dib.dsBm.bmBitsPixel / 8;
    bool bottomUp = false;
    if (!learnRowOrder(dc, bits, step, dib.dsBm.bmHeight, pixelBytes, reference.dc, reference.bits, bottomUp)) {
        return false;
    }
    rows = scaler::ByteSurface{bits + (bottomUp ? (dib.dsBm.bmHeight - 1) * step : 0), bottomUp ? -step : step,
                               pixelBytes, dib.dsBm.bmWidth, dib.dsBm.bmHeight};
    return true;
}

// The host's rows, learnt through its DC, which must be plain.
bool learnHostRows(HDC source, OwnCopies &own) {
    DIBSECTION host;
    Reference reference{nullptr, nullptr, nullptr};
    const bool known = describeDib(static_cast<HBITMAP>(own.hostBitmap), host) &&
                       makeReference(source, host, reference) &&
                       learnRows(source, host, reference, own.host);
    releaseReference(reference);
    own.hostRowsKnown = known;
    return known;
}

bool prepare(PluginState &state, OwnCopies &own) {
    const HDC source = static_cast<HDC>(state.effect.sourceDC);
    const HDC work = static_cast<HDC>(state.effect.workDC);
    const HBITMAP hostBitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    DIBSECTION host, workDib;
    if (!describeDib(hostBitmap, host) || !describeDib(static_cast<HBITMAP>(state.workBitmap), workDib) ||
        !sameFormat(host, workDib) || workDib.dsBm.bmWidth < state.effect.windowWidth ||
        workDib.dsBm.bmHeight < state.effect.windowHeight) {
        return false;
    }
    Reference reference{nullptr, nullptr, nullptr};
    const bool known = makeReference(source, host, reference) &&
                       learnRows(work, workDib, reference, own.work);
    releaseReference(reference);
    if (!known) return false;
    own.hostBitmap = hostBitmap;
    own.host = scaler::ByteSurface{nullptr, 0, host.dsBm.bmBitsPixel / 8, host.dsBm.bmWidth, host.dsBm.bmHeight};
    // Through a DC mapped otherwise (an origin set around Initialize) GDI's pixel (0, 0) is
    // another pixel: the host's rows are then learnt at the first Draw through a plain DC.
    if (plainMapping(source) && !learnHostRows(source, own)) return false;

    // Probe sources name their own columns and rows; each tables surface holds a table
    // for the shrinking copy and one for the enlarging copy.
    const int32_t width = state.effect.windowWidth, height = state.effect.windowHeight;
    if (!makeProbeSurface(own, kColumnSource, width, 1) || !makeProbeSurface(own, kColumnTables, width, 2) ||
        !makeProbeSurface(own, kRowSource, 1, height) || !makeProbeSurface(own, kRowTables, 2, height)) {
        return false;
    }
    GdiFlush();
    for (int32_t x = 0; x < width; ++x) own.probeBits[kColumnSource][x] = static_cast<uint32_t>(x);
    for (int32_t y = 0; y < height; ++y) own.probeBits[kRowSource][y] = static_cast<uint32_t>(y);
    return true;
}

// Table t's first entry on the tables surface of its axis (a row of the column tables, a
// column of the row tables), and the step between entries.
uint32_t *tableStart(const OwnCopies &own, int32_t t, int32_t position, int32_t windowWidth, int32_t &step) {
    const bool enlarging = t == kEnlargeColumns || t == kEnlargeRows;
    step = t == kShrinkColumns || t == kEnlargeColumns ? 1 : 2;
    if (step == 1) return own.probeBits[kColumnTables] + (enlarging ? windowWidth : 0) + position;
    return own.probeBits[kRowTables] + int64_t{position} * 2 + (enlarging ? 1 : 0);
}

scaler::Table tableOf(const OwnCopies &own, int32_t t, int32_t position, int32_t windowWidth) {
    int32_t step = 1;
    const uint32_t *entries = tableStart(own, t, position, windowWidth, step);
    return scaler::Table{entries, step};
}

// GDI's answer for one axis of a copy of srcExtent pixels from position to dstExtent
// pixels at position, asked once for each new copy.
const MappingTable &mappingOf(PluginState &state, int32_t t, int32_t position, int32_t srcExtent,
                              int32_t dstExtent) {
    OwnCopies &own = state.ownCopies;
    MappingTable &m = own.tables[t];
    if (m.srcExtent == srcExtent && m.dstExtent == dstExtent && m.position == position) return m;
    m = MappingTable{position, srcExtent, dstExtent, 0, 0};
    const bool columns = t == kShrinkColumns || t == kEnlargeColumns;
    const bool enlarging = t == kEnlargeColumns || t == kEnlargeRows;
    int32_t step = 1;
    uint32_t *entries = tableStart(own, t, position, state.effect.windowWidth, step);
    const scaler::Table table{entries, step};
    GdiFlush();
    for (int32_t i = 0; i < dstExtent; ++i) entries[int64_t{i} * step] = kUnwritten;
    const int32_t slot = enlarging ? 1 : 0;
    const BOOL asked =
        columns ? StretchBlt(static_cast<HDC>(own.probeDC[kColumnTables]), position, slot, dstExtent, 1,
                             static_cast<HDC>(own.probeDC[kColumnSource]), position, 0, srcExtent, 1, SRCCOPY)
                : StretchBlt(static_cast<HDC>(own.probeDC[kRowTables]), slot, position, 1, dstExtent,
                             static_cast<HDC>(own.probeDC[kRowSource]), 0, position, 1, srcExtent, SRCCOPY);
    GdiFlush();
    m.valid = asked && scaler::tableInside(table, dstExtent, position, position + srcExtent);
    m.followsRule = m.valid &&
                    scaler::followsRule(table, position, srcExtent, dstExtent,
                                        columns ? scaler::Direction::columns : scaler::Direction::rows);
    return m;
}

// The clipping (clip region, meta region, visible region) leaves the whole rectangle drawn.
bool unclipped(HDC dc, const Rect &r) {
    RECT box{0, 0, 0, 0};
    return GetClipBox(dc, &box) == SIMPLEREGION && box.left <= r.left && box.top <= r.top &&
           int64_t{box.right} >= int64_t{r.left} + r.width && int64_t{box.bottom} >= int64_t{r.top} + r.height;
}

// Palette indices copy as bytes only between the same colour tables.
bool sameColourTables(HDC a, HDC b) {
    RGBQUAD first[256], second[256];
    const UINT count = GetDIBColorTable(a, 0, 256, first);
    return count > 0 && GetDIBColorTable(b, 0, 256, second) == count &&
           std::memcmp(first, second, count * sizeof(RGBQUAD)) == 0;
}

// The host's DC still holds the surface learnt at Initialize. A DIB section keeps its bits,
// size and format for as long as its handle lives, and a selected bitmap cannot be
// deleted: the handle alone says the description still holds, without asking GDI for it
// on every frame.
bool hostSurfaceUnchanged(const OwnCopies &own, HDC source) {
    return GetCurrentObject(source, OBJ_BITMAP) == own.hostBitmap;
}

// A DIB's 32-bit pixels as the scaler's fast roads take them: rows of a DIB are whole
// 32-bit pixels apart.
scaler::Surface pixelsOf(const scaler::ByteSurface &surface) {
    return scaler::Surface{reinterpret_cast<uint32_t *>(surface.top), static_cast<int32_t>(surface.rowBytes / 4),
                           surface.width, surface.height};
}

// One copy: by the scaler's fast roads where GDI's answer is its rule and pixels are 32
// bits, else by the tables.
void copy(const scaler::ByteSurface &dst, const scaler::Rect &dstRect, const scaler::ByteSurface &src,
          const scaler::Rect &srcRect, const scaler::Table &columns, const scaler::Table &rows, bool followsRule) {
    if (followsRule && dst.pixelBytes == 4) {
        scaler::stretchCopy(pixelsOf(dst), dstRect, pixelsOf(src), srcRect, scaler::kColorOnColor);
        return;
    }
    scaler::copyByTables(dst, dstRect, src, columns, rows);
}

}  // namespace

void releaseOwnCopies(PluginState &state) {
    OwnCopies &own = state.ownCopies;
    for (int32_t i = 0; i < kProbeSurfaces; ++i) {
        if (own.probeDC[i] != nullptr) DeleteDC(static_cast<HDC>(own.probeDC[i]));
        if (own.probeBitmap[i] != nullptr) DeleteObject(static_cast<HBITMAP>(own.probeBitmap[i]));
    }
    own = OwnCopies{};
}

void prepareOwnCopies(PluginState &state) {
    releaseOwnCopies(state);
    if (!prepare(state, state.ownCopies)) releaseOwnCopies(state);
}

bool drawWithOwnCopies(PluginState &state, const Rect &r, const ReducedSize &reduced) {
    OwnCopies &own = state.ownCopies;
    const HDC source = static_cast<HDC>(state.effect.sourceDC);
    if (own.hostBitmap == nullptr || reduced.width <= 0 || reduced.height <= 0) return false;
    if (int64_t{r.left} + r.width > own.host.width || int64_t{r.top} + r.height > own.host.height) return false;
    if (!hostSurfaceUnchanged(own, source) || !plainMapping(source) || !unclipped(source, r)) return false;
    if (!own.hostRowsKnown && !learnHostRows(source, own)) {
        releaseOwnCopies(state);
        return false;
    }
    if (own.host.pixelBytes == 1 && !sameColourTables(source, static_cast<HDC>(state.effect.workDC))) return false;

    const MappingTable &shrinkColumns = mappingOf(state, kShrinkColumns, r.left, r.width, reduced.width);
    const MappingTable &shrinkRows = mappingOf(state, kShrinkRows, r.top, r.height, reduced.height);
    const MappingTable &enlargeColumns = mappingOf(state, kEnlargeColumns, r.left, reduced.width, r.width);
    const MappingTable &enlargeRows = mappingOf(state, kEnlargeRows, r.top, reduced.height, r.height);
    if (!shrinkColumns.valid || !shrinkRows.valid || !enlargeColumns.valid || !enlargeRows.valid) return false;

    // GDI's queued drawing lands in the bits before they are read.
    GdiFlush();
    const int32_t windowWidth = state.effect.windowWidth;
    const scaler::Rect region{r.left, r.top, r.width, r.height};
    const scaler::Rect shrunk{r.left, r.top, reduced.width, reduced.height};
    copy(own.work, shrunk, own.host, region, tableOf(own, kShrinkColumns, r.left, windowWidth),
         tableOf(own, kShrinkRows, r.top, windowWidth), shrinkColumns.followsRule && shrinkRows.followsRule);
    copy(own.host, region, own.work, shrunk, tableOf(own, kEnlargeColumns, r.left, windowWidth),
         tableOf(own, kEnlargeRows, r.top, windowWidth), enlargeColumns.followsRule && enlargeRows.followsRule);
    return true;
}

}  // namespace pixelate
