// The speed of a frame on a 32-bit DIB section: Draw of pixelate.dll (under Wine, or
// libpixelate.so over the stand-in when built natively) against the host issuing the
// same two StretchBlt calls itself, on a work surface made the same way, and against one
// BitBlt of the whole frame into another surface. Rounds interleave the three; the
// ratios are of medians over the rounds, and the median Draw is printed in ms for the
// comparison across platforms. Prints a Markdown table.
// Usage: gdi_bench [rounds]   (default 18: every order three times)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "test_host.h"

namespace {

struct Case {
    const char *name;
    int32_t width, height;
    int32_t left, top, regionWidth, regionHeight, block;
    const char *command;
};

const Case cases[] = {
    {"1920x1080 block 2", 1920, 1080, 0, 0, 1920, 1080, 2, "draw/2"},
    {"1920x1080 block 4", 1920, 1080, 0, 0, 1920, 1080, 4, "draw/4"},
    {"1920x1080 block 16", 1920, 1080, 0, 0, 1920, 1080, 16, "draw/16"},
    {"1920x1080 block 64", 1920, 1080, 0, 0, 1920, 1080, 64, "draw/64"},
    {"640x480 block 4", 640, 480, 0, 0, 640, 480, 4, "draw/4"},
    {"200x200 region in 1920x1080, block 8", 1920, 1080, 100, 50, 200, 200, 8, "draw/8,8,100,50,299,249"},
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per call of f, over enough calls to fill about 20 ms.
template <typename F>
double perCall(F &&f, int calls) {
    const double start = now();
    for (int n = 0; n < calls; ++n) f();
    GdiFlush();
    return (now() - start) / calls;
}

template <typename F>
int callsFor(F &&f) {
    int calls = 1;
    while (perCall(f, calls) * calls < 0.02 && calls < (1 << 20)) calls *= 2;
    return calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The host's own work surface, made as the plug-in makes its own.
struct Work {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

Work createWork(HDC frame, int32_t width, int32_t height) {
    Work w;
    w.dc = CreateCompatibleDC(frame);
    w.bitmap = CreateCompatibleBitmap(frame, width, height);
    if (w.dc != nullptr && w.bitmap != nullptr) SelectObject(w.dc, w.bitmap);
    SetStretchBltMode(w.dc, COLORONCOLOR);
    return w;
}

void destroyWork(Work &w) {
    if (w.dc != nullptr) DeleteDC(w.dc);
    if (w.bitmap != nullptr) DeleteObject(w.bitmap);
    w = Work{};
}

struct Row {
    double drawMs, overBitBlt, overHostCalls;
};

bool measure(const Case &c, const testhost::Plugin &plugin, int rounds, Row *row) {
    testhost::Surface frame = testhost::createSurface(c.width, c.height);
    testhost::Surface copy = testhost::createSurface(c.width, c.height);
    Work work = createWork(frame.dc, c.width, c.height);
    bool ok = frame.dc != nullptr && copy.dc != nullptr && work.dc != nullptr;
    if (ok) {
        testhost::paintPicture(frame);
        testhost::hostWindow = testhost::HostWindow{c.width, c.height, frame.dc};
        ok = plugin.initialize() == 1 && plugin.send(c.command) == 1;
    }
    if (ok) {
        const int32_t x = c.left, y = c.top, w = c.regionWidth, h = c.regionHeight;
        const int32_t rw = w / c.block, rh = h / c.block;
        auto draw = [&] { plugin.draw(); };
        auto hostCalls = [&] {
            StretchBlt(work.dc, x, y, rw, rh, frame.dc, x, y, w, h, SRCCOPY);
            StretchBlt(frame.dc, x, y, w, h, work.dc, x, y, rw, rh, SRCCOPY);
        };
        auto bitBlt = [&] { BitBlt(copy.dc, 0, 0, c.width, c.height, frame.dc, 0, 0, SRCCOPY); };
        const int drawCalls = callsFor(draw), hostCallsCalls = callsFor(hostCalls), bitBltCalls = callsFor(bitBlt);
        std::vector<double> drawTimes, hostTimes, bitBltTimes;
        // Each round runs the three in the next of their six orders, so that none
        // always follows the same one (a BitBlt leaves other lines in the cache).
        int order[3] = {0, 1, 2};
        for (int r = 0; r < rounds; ++r) {
            for (int variant : order) {
                switch (variant) {
                    case 0: drawTimes.push_back(perCall(draw, drawCalls)); break;
                    case 1: hostTimes.push_back(perCall(hostCalls, hostCallsCalls)); break;
                    default: bitBltTimes.push_back(perCall(bitBlt, bitBltCalls)); break;
                }
            }
            std::next_permutation(order, order + 3);
        }
        row->drawMs = median(drawTimes) * 1000;
        row->overBitBlt = median(drawTimes) / median(bitBltTimes);
        row->overHostCalls = median(drawTimes) / median(hostTimes);
    }
    testhost::hostWindow = testhost::HostWindow{0, 0, nullptr};
    destroyWork(work);
    testhost::destroySurface(copy);
    testhost::destroySurface(frame);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 18;
    const testhost::Plugin plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
    if (plugin.module == nullptr) {
        std::fprintf(stderr, "gdi_bench: cannot load %s\n", testhost::pluginBesideExecutable().c_str());
        return 1;
    }
    std::printf("| case | Draw (ms) | Draw ÷ BitBlt of the frame | Draw ÷ the host's own two StretchBlt |\n"
                "|---|---|---|---|\n");
    int failures = 0;
    for (const Case &c : cases) {
        Row row{};
        if (measure(c, plugin, rounds, &row)) {
            std::printf("| %s | %.3f | %.2f | %.3f |\n", c.name, row.drawMs, row.overBitBlt, row.overHostCalls);
        } else {
            std::printf("| %s | n/a | n/a | n/a |\n", c.name);
            ++failures;
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
