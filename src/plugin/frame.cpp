// One frame: the visible region shrunk by the block size into the work surface,
// at the region's own position, and stretched back over itself; by our own copies where
// the host's surface allows them (own_copies.cpp), else by GDI's.
#include <windows.h>

#include "plugin.h"

namespace pixelate {

int32_t drawFrame(PluginState &state) {
    const HDC source = static_cast<HDC>(state.effect.sourceDC);
    const HDC work = static_cast<HDC>(state.effect.workDC);
    if (source == nullptr || work == nullptr) return 0;

    const Rect r = visibleRegion(state.effect);
    int32_t result = 1;  // nothing visible: nothing to copy, nothing failed
    const ReducedSize reduced = reducedSize(r, state.effect.blockSize);
    if (r.width > 0 && !drawWithOwnCopies(state, r, reduced)) {
        StretchBlt(work, r.left, r.top, reduced.width, reduced.height, source, r.left, r.top, r.width, r.height,
                   SRCCOPY);
        // Blocks whatever mode the host keeps on its DC (HALFTONE would blend them);
        // the host's mode is back in place before Draw returns.
        const int hostMode = SetStretchBltMode(source, COLORONCOLOR);
        result = StretchBlt(source, r.left, r.top, r.width, r.height, work, r.left, r.top, reduced.width,
                            reduced.height, SRCCOPY);
        if (hostMode != 0) SetStretchBltMode(source, hostMode);
    }
    endIfAtTarget(state.effect);
    return result;
}

}  // namespace pixelate
