// The table road: a COLORONCOLOR copy of pixels of 1 to 4 bytes by tables of the source
// column and row each destination column and row takes, as the platform's GDI answered
// them; and whether such a table is the exact rule's.
#include <cstring>

#include "scaler.h"
#include "steps.h"

namespace pixelate::scaler {
namespace {

template <int Bytes>
void gatherRow(uint8_t *out, const uint8_t *in, const Table &columns, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + int64_t{i} * Bytes, in + int64_t{columns.at(i)} * Bytes, Bytes);
}

// Rows that take the same source row as the row before are copies of it.
template <int Bytes>
void copyRowsByTables(const ByteSurface &dst, const Rect &dstRect, const ByteSurface &src, const Table &columns,
                      const Table &rows) {
    const size_t rowLength = static_cast<size_t>(dstRect.width) * Bytes;
    const uint8_t *previous = nullptr;
    int32_t previousSource = -1;
    for (int32_t j = 0; j < dstRect.height; ++j) {
        uint8_t *out = dst.top + int64_t{dstRect.y + j} * dst.rowBytes + int64_t{dstRect.x} * Bytes;
        const int32_t sourceRow = rows.at(j);
        if (previous != nullptr && sourceRow == previousSource) {
            std::memcpy(out, previous, rowLength);
        } else {
            gatherRow<Bytes>(out, src.top + int64_t{sourceRow} * src.rowBytes, columns, dstRect.width);
        }
        previous = out;
        previousSource = sourceRow;
    }
}

}  // namespace

bool tableInside(const Table &table, int32_t count, int32_t first, int32_t end) {
    for (int32_t i = 0; i < count; ++i)
        if (table.at(i) < first || table.at(i) >= end) return false;
    return true;
}

void copyByTables(const ByteSurface &dst, const Rect &dstRect, const ByteSurface &src, const Table &columns,
                  const Table &rows) {
    switch (dst.pixelBytes) {
        case 1: return copyRowsByTables<1>(dst, dstRect, src, columns, rows);
        case 2: return copyRowsByTables<2>(dst, dstRect, src, columns, rows);
        case 3: return copyRowsByTables<3>(dst, dstRect, src, columns, rows);
        case 4: return copyRowsByTables<4>(dst, dstRect, src, columns, rows);
        default: return;
    }
}

bool followsRule(const Table &table, int32_t srcPos, int32_t srcLen, int32_t dstLen, Direction direction) {
    Steps k = direction == Direction::columns ? columnSamples(srcLen, dstLen, 0) : rowSamples(srcLen, dstLen);
    for (int32_t i = 0; i < dstLen; ++i, advance(k))
        if (int64_t{table.at(i)} != srcPos + k.value) return false;
    return true;
}

}  // namespace pixelate::scaler
