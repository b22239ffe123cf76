// The scaler's dispatch: the exact road for every copy, a fast road for the copies
// pixelate issues, and the fast road of the widest instruction set the CPU runs, from a
// table chosen at load.
#include "scaler.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "roads.h"
#include "steps.h"

namespace pixelate::scaler {
namespace {

bool runsEverywhere() { return true; }

#ifdef PIXELATE_SCALER_SSE2
bool runsSse2() { return __builtin_cpu_init(), __builtin_cpu_supports("sse2"); }
#endif
#ifdef PIXELATE_SCALER_WIDE
bool runsAvx2() { return __builtin_cpu_init(), __builtin_cpu_supports("avx2"); }
bool runsAvx512() { return __builtin_cpu_init(), __builtin_cpu_supports("avx512f"); }
#endif

// The fast roads built here, narrowest first.
struct BuiltRoad {
    Road road;
    bool (*runs)();
    FastCopy copy;
};

const BuiltRoad roads[] = {
    {Road::baseline, runsEverywhere, copyFastBaseline},
#ifdef PIXELATE_SCALER_SSE2
    {Road::sse2, runsSse2, copyFastSse2},
#endif
#ifdef PIXELATE_SCALER_WIDE
    {Road::avx2, runsAvx2, copyFastAvx2},
    {Road::avx512, runsAvx512, copyFastAvx512},
#endif
};

const BuiltRoad *builtRoadOf(Road road) {
    for (const BuiltRoad &built : roads)
        if (built.road == road) return &built;
    return nullptr;
}

// The widest road the CPU runs among the first count of the table: the baseline at least.
const BuiltRoad *widestThatRuns(size_t count) {
    const BuiltRoad *chosen = &roads[0];
    for (size_t i = 0; i < count; ++i)
        if (roads[i].runs()) chosen = &roads[i];
    return chosen;
}

// The baseline until the choice at load, which runs before anything can call in.
const BuiltRoad *current = &roads[0];

bool insideSurface(const Surface &surface, const Rect &rect) {
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           int64_t{rect.x} + rect.width <= surface.width && int64_t{rect.y} + rect.height <= surface.height;
}

// A surface's pixels lie in [first, end); its rows run upward in memory when the stride is negative.
bool apart(const Surface &a, const Surface &b) {
    const auto first = [](const Surface &surface) {
        return reinterpret_cast<uintptr_t>(surface.pixels + min64(0, int64_t{surface.height - 1} * surface.stride));
    };
    const auto end = [](const Surface &surface) {
        return reinterpret_cast<uintptr_t>(surface.pixels + max64(0, int64_t{surface.height - 1} * surface.stride) +
                                           surface.width);
    };
    return end(a) <= first(b) || end(b) <= first(a);
}

// Distinct surfaces, positive extents, both rectangles wholly inside their surfaces, and
// COLORONCOLOR wherever an axis shrinks (any mode when none does, as folding a one-pixel
// group changes nothing): every destination pixel is then its sample.
bool fastRoadApplies(const Surface &dst, const Rect &dstRect, const Surface &src, const Rect &srcRect, int32_t mode) {
    const bool shrinks = dstRect.width < srcRect.width || dstRect.height < srcRect.height;
    return validSurface(dst) && validSurface(src) && insideSurface(dst, dstRect) && insideSurface(src, srcRect) &&
           apart(dst, src) && (mode == kColorOnColor || (!shrinks && mode >= kBlackOnWhite && mode <= kWhiteOnBlack));
}

}  // namespace

int32_t stretchCopy(Surface dst, Rect dstRect, Surface src, Rect srcRect, int32_t mode) {
    if (!fastRoadApplies(dst, dstRect, src, srcRect, mode)) return stretchCopyExact(dst, dstRect, src, srcRect, mode);
    const Verdict verdict = judgeCopy(dst, dstRect, src, srcRect, mode);
    if (verdict != Verdict::draw) return verdict == Verdict::nothing ? 1 : 0;
    current->copy(dst, dstRect, src, srcRect);
    return 1;
}

const char *roadName(Road road) {
    for (const RoadName &named : kRoadNames)
        if (named.road == road) return named.name;
    return kRoadNames[0].name;
}

bool roadRuns(Road road) {
    const BuiltRoad *built = builtRoadOf(road);
    return built != nullptr && built->runs();
}

Road roadInUse() { return current->road; }

bool useRoad(Road road) {
    if (!roadRuns(road)) return false;
    current = builtRoadOf(road);
    return true;
}

bool capRoad(const char *name) {
    if (name == nullptr) return false;
    for (size_t i = 0; i < sizeof roads / sizeof roads[0]; ++i) {
        if (std::strcmp(name, roadName(roads[i].road)) != 0) continue;
        current = widestThatRuns(i + 1);
        return true;
    }
    return false;
}

namespace {

// The widest road the CPU runs, capped on Linux x86-64 by PIXELATE_SCALER_ROAD: the
// stand-in's copy of the scaler and the plug-in's read it alike. The Windows DLL is
// capped by its attach routine, through kernel32; the browser's module has no environment.
bool chooseRoadAtLoad() {
    current = widestThatRuns(sizeof roads / sizeof roads[0]);
#ifdef PIXELATE_SCALER_NAMED_ROAD
    capRoad(std::getenv("PIXELATE_SCALER_ROAD"));
#endif
    return true;
}

[[maybe_unused]] const bool roadChosenAtLoad = chooseRoadAtLoad();

}  // namespace

}  // namespace pixelate::scaler
