// Draw's own copies through the bits of the host's DIB section and of the work surface:
// what the plug-in side learns at Initialize (and at the first plain Draw) and keeps.
#ifndef PIXELATE_PLUGIN_OWN_COPIES_H
#define PIXELATE_PLUGIN_OWN_COPIES_H

#include <cstdint>

#include "scaler.h"

namespace pixelate {

// Which source column or row each destination column or row of one axis of a copy takes,
// as GDI answered a probe of that copy; kept until a copy of other sizes is asked about.
struct MappingTable {
    int32_t position;   // the first source and destination offset of the axis
    int32_t srcExtent;  // 0: nothing asked yet
    int32_t dstExtent;
    uint8_t valid;        // GDI wrote every entry, each inside the source
    uint8_t followsRule;  // and the entries are the exact scaler's own rule
};

// What was learnt about both surfaces, and the probe surfaces that ask GDI its mapping
// (columns: source and tables; rows: source and tables). hostBitmap is null when Draw
// always goes through GDI.
enum : int32_t { kColumnSource, kColumnTables, kRowSource, kRowTables, kProbeSurfaces };
enum : int32_t { kShrinkColumns, kShrinkRows, kEnlargeColumns, kEnlargeRows, kMappingTables };
struct OwnCopies {
    void *hostBitmap;
    scaler::ByteSurface host;  // its top and rowBytes once hostRowsKnown
    scaler::ByteSurface work;
    void *probeDC[kProbeSurfaces];
    void *probeBitmap[kProbeSurfaces];
    uint32_t *probeBits[kProbeSurfaces];
    MappingTable tables[kMappingTables];
    uint8_t hostRowsKnown;  // learnt through a plain DC, at Initialize or the first Draw
};

}  // namespace pixelate

#endif
