// A sweep of scaled copies through StretchBlt and BitBlt on the surfaces pixelate uses:
// a 32bpp DIB section in a memory DC as the host's frame (top-down, and bottom-up in
// the "bottomup" section), and a compatible bitmap in a compatible DC as the work surface. Built for Windows it drives GDI; built
// for Linux, our stand-in. Each prints one line per case (the case, the result and an
// FNV-1a hash of the destination surface); the outputs must be identical.
//
// Usage: stretch_sweep [section...] [seed=N]   (no section: every section)
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "scaler.h"

namespace {

using pixelate::scaler::Rect;
using pixelate::scaler::Surface;

enum Which { kHost = 0, kWork = 1 };
enum Op { kStretch, kBitBlt };

// One case: destination and source surface, stretch mode set on the destination,
// both rectangles. BitBlt uses the destination's extents for both.
struct Case {
    Op op;
    Which dst, src;
    int32_t mode;
    Rect d, s;
};

uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// Deterministic generator, identical on every platform.
struct Rng {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    int32_t in(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

// A DIB section in a memory DC; its pixels are readable directly.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t *bits = nullptr;
};

Dib createDib(int32_t width, int32_t height, bool bottomUp = false) {
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = bottomUp ? height : -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    Dib dib;
    void *bits = nullptr;
    dib.dc = CreateCompatibleDC(nullptr);
    dib.bitmap = CreateDIBSection(dib.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dib.bits = static_cast<uint32_t *>(bits);
    if (dib.dc == nullptr || dib.bitmap == nullptr || SelectObject(dib.dc, dib.bitmap) == nullptr) {
        fprintf(stderr, "cannot create a %d x %d surface\n", int(width), int(height));
        exit(1);
    }
    return dib;
}

// Two surfaces of one size, the host's frame and the work surface, as pixelate makes
// them; a third DIB carries pixels into and out of the work surface by plain copies.
// The hashes read the DIBs' memory as it lies, bottom row first in a bottom-up one.
class Bench {
public:
    Bench(int32_t width, int32_t height, bool hostBottomUp = false)
        : w_(width), h_(height), hostBottomUp_(hostBottomUp), host_(createDib(width, height, hostBottomUp)),
          carrier_(createDib(width, height)) {
        workDc_ = CreateCompatibleDC(host_.dc);
        workBmp_ = CreateCompatibleBitmap(host_.dc, w_, h_);
        if (workDc_ == nullptr || workBmp_ == nullptr || SelectObject(workDc_, workBmp_) == nullptr) {
            fprintf(stderr, "cannot create the work surface\n");
            exit(1);
        }
    }
    ~Bench() {
        DeleteDC(workDc_);
        DeleteObject(workBmp_);
        for (Dib *dib : {&host_, &carrier_}) {
            DeleteDC(dib->dc);
            DeleteObject(dib->bitmap);
        }
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    // Every byte of every pixel varies, the top byte included.
    void fill(Which which, uint32_t seed) {
        GdiFlush();
        uint32_t *pixels = which == kHost ? host_.bits : carrier_.bits;
        for (size_t i = 0; i < size_t(w_) * size_t(h_); ++i) pixels[i] = mix(uint32_t(i) * 2654435761u + seed);
        if (which == kWork) BitBlt(workDc_, 0, 0, w_, h_, carrier_.dc, 0, 0, SRCCOPY);
    }

    uint64_t hash(Which which) {
        if (which == kWork) BitBlt(carrier_.dc, 0, 0, w_, h_, workDc_, 0, 0, SRCCOPY);
        GdiFlush();
        const uint32_t *pixels = which == kHost ? host_.bits : carrier_.bits;
        uint64_t h = 14695981039346656037ull;
        for (size_t i = 0; i < size_t(w_) * size_t(h_); ++i)
            for (int b = 0; b < 4; ++b) h = (h ^ ((pixels[i] >> (8 * b)) & 0xFFu)) * 1099511628211ull;
        return h;
    }

    // Descriptors for stretchMatchesGdi; only identity and size matter there.
    Surface surface(Which which) {
        static uint32_t tags[2];
        return Surface{&tags[which], which == kHost && hostBottomUp_ ? -w_ : w_, w_, h_};
    }

    int32_t run(const Case &c) {
        HDC dst = dc(c.dst), src = dc(c.src);
        SetStretchBltMode(dst, c.mode);
        BOOL r = c.op == kBitBlt
                     ? BitBlt(dst, c.d.x, c.d.y, c.d.width, c.d.height, src, c.s.x, c.s.y, SRCCOPY)
                     : StretchBlt(dst, c.d.x, c.d.y, c.d.width, c.d.height, src, c.s.x, c.s.y, c.s.width,
                                  c.s.height, SRCCOPY);
        GdiFlush();
        return int32_t(r);
    }

private:
    HDC dc(Which which) const { return which == kHost ? host_.dc : workDc_; }

    int32_t w_, h_;
    bool hostBottomUp_;
    Dib host_, carrier_;
    HDC workDc_ = nullptr;
    HBITMAP workBmp_ = nullptr;
};

uint32_t caseNumber = 0;
uint64_t seedBase = 0;

// Fills both surfaces, runs the case, prints it. A case outside the range where the
// stand-in reproduces GDI is skipped by both builds alike, and counted.
uint32_t skipped = 0;

void runCase(Bench &b, const char *section, const Case &c, bool mustMatch, bool refill = true) {
    const Rect s = c.op == kBitBlt ? Rect{c.s.x, c.s.y, c.d.width, c.d.height} : c.s;
    ++caseNumber;
    if (!pixelate::scaler::stretchMatchesGdi(b.surface(c.dst), c.d, b.surface(c.src), s, c.mode)) {
        if (mustMatch) printf("%s UNSUPPORTED %d %d %d %d <- %d %d %d %d\n", section, c.d.x, c.d.y, c.d.width,
                              c.d.height, s.x, s.y, s.width, s.height);
        ++skipped;
        return;
    }
    if (refill) {
        b.fill(c.src, caseNumber);
        if (c.dst != c.src) b.fill(c.dst, caseNumber ^ 0x5A5A5A5Au);
    }
    const int32_t r = b.run(c);
    printf("%s %c%c%c m%d %d %d %d %d <- %d %d %d %d ret %d hash %016" PRIx64 "\n", section,
           c.op == kBitBlt ? 'B' : 'S', c.dst == kHost ? 'H' : 'W', c.src == kHost ? 'H' : 'W', c.mode, c.d.x,
           c.d.y, c.d.width, c.d.height, s.x, s.y, s.width, s.height, r, b.hash(c.dst));
}

// Reduce as pixelate does (host into the COLORONCOLOR work surface) and enlarge as it
// does (work into the host, whose mode stays BLACKONWHITE).
Case reduce(Rect d, Rect s) { return Case{kStretch, kWork, kHost, 3, d, s}; }
Case enlarge(Rect d, Rect s) { return Case{kStretch, kHost, kWork, 1, d, s}; }

// Every pair of extents up to 48 on one axis, the other axis unscaled, offsets nonzero.
void sectionAxes() {
    {
        Bench b(112, 6);
        for (int32_t ws = 1; ws <= 48; ++ws)
            for (int32_t wd = 1; wd <= 48; ++wd) {
                runCase(b, "ax", reduce({5, 2, wd, 3}, {57, 1, ws, 3}), true);
                runCase(b, "ax", enlarge({57, 1, wd, 3}, {5, 2, ws, 3}), true);
            }
    }
    {
        Bench b(6, 112);
        for (int32_t hs = 1; hs <= 48; ++hs)
            for (int32_t hd = 1; hd <= 48; ++hd) {
                runCase(b, "ay", reduce({2, 5, 3, hd}, {1, 57, 3, hs}), true);
                runCase(b, "ay", enlarge({1, 57, 3, hd}, {2, 5, 3, hs}), true);
            }
    }
}

// Region widths 1..1920 at many block sizes: the reduce and the enlarge of each frame.
void sectionLarge() {
    static const int32_t blocks[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,  17,
                                     19, 21, 23, 24, 25, 29, 31, 32, 37, 41, 48, 53,  64,  71,  96,  100, 127,
                                     128, 150, 199, 256, 300, 479, 640, 960, 1000, 1500, 1919, 1920};
    {
        Bench b(1930, 2);
        for (int32_t w = 1; w <= 1920; ++w)
            for (int32_t a : blocks) {
                if (a > w) break;
                runCase(b, "bx", reduce({3, 0, w / a, 1}, {7, 1, w, 1}), true);
                runCase(b, "bx", enlarge({7, 1, w, 1}, {3, 0, w / a, 1}), true);
            }
    }
    {
        Bench b(2, 1930);
        for (int32_t h = 1; h <= 1920; h += 1)
            for (int32_t a : blocks) {
                if (a > h) break;
                runCase(b, "by", reduce({0, 3, 1, h / a}, {1, 7, 1, h}), true);
                runCase(b, "by", enlarge({1, 7, 1, h}, {0, 3, 1, h / a}), true);
            }
    }
}

// Two scaled axes at once, rectangles anywhere inside the surfaces, every mode.
void sectionPlanes(const char *tag = "xy", bool bottomUp = false, int count = 6000) {
    Bench b(160, 120, bottomUp);
    Rng rng{seedBase + 1};
    for (int n = 0; n < count; ++n) {
        const int32_t wd = rng.in(1, 150), hd = rng.in(1, 110), ws = rng.in(1, 150), hs = rng.in(1, 110);
        const Rect d{rng.in(0, 160 - wd), rng.in(0, 120 - hd), wd, hd};
        const Rect s{rng.in(0, 160 - ws), rng.in(0, 120 - hs), ws, hs};
        const Which dst = rng.next() & 1 ? kHost : kWork;
        runCase(b, tag, Case{kStretch, dst, dst == kHost ? kWork : kHost, rng.in(1, 3), d, s}, true);
    }
}

// pixelate's frame: regions inside the window at block sizes 1..70, the enlarge reading
// what the reduce wrote.
void sectionFrames(const char *tag = "fr", bool bottomUp = false, int count = 3000) {
    Bench b(160, 120, bottomUp);
    Rng rng{seedBase + 2};
    for (int n = 0; n < count; ++n) {
        const int32_t w = rng.in(1, 160), h = rng.in(1, 120), a = rng.in(1, 70);
        const int32_t x = rng.in(0, 160 - w), y = rng.in(0, 120 - h);
        runCase(b, tag, reduce({x, y, w / a, h / a}, {x, y, w, h}), true);
        runCase(b, tag, enlarge({x, y, w, h}, {x, y, w / a, h / a}), true, false);
    }
}

// Zero extents in every position.
void sectionZero() {
    Bench b(40, 30);
    const int32_t values[] = {0, 1, 5, -5};
    for (int32_t wd : values)
        for (int32_t hd : values)
            for (int32_t ws : values)
                for (int32_t hs : values) {
                    if (wd && hd && ws && hs) continue;
                    runCase(b, "z0", reduce({10, 10, wd, hd}, {20, 12, ws, hs}), true);
                    runCase(b, "z0", enlarge({10, 10, wd, hd}, {20, 12, ws, hs}), true);
                    runCase(b, "z0", Case{kBitBlt, kWork, kHost, 3, {10, 10, wd, hd}, {20, 12, 0, 0}}, true);
                }
}

int32_t anyPos(Rng &rng, int32_t ext, int32_t surf) {
    const int32_t span = ext < 0 ? -ext : ext;
    return rng.in(-span - 4, surf + span + 4);
}

// Outside pixelate's domain: rectangles partly or wholly off the surfaces, mirrored
// extents, combining modes, copies within one surface, BitBlt, big extents.
void sectionOutside(bool bottomUp = false, int count = 8000) {
    Bench b(48, 40, bottomUp);
    Rng rng{seedBase + 3};
    for (int n = 0; n < count; ++n) {
        const int32_t wd = rng.in(1, 70), hd = rng.in(1, 60), ws = rng.in(1, 70), hs = rng.in(1, 60);
        const Rect d{anyPos(rng, wd, 48), anyPos(rng, hd, 40), wd, hd};
        const Rect s{anyPos(rng, ws, 48), anyPos(rng, hs, 40), ws, hs};
        const Which dst = rng.next() & 1 ? kHost : kWork;
        runCase(b, "cl", Case{kStretch, dst, dst == kHost ? kWork : kHost, rng.in(1, 3), d, s}, false);
    }
    for (int n = 0; n < count; ++n) {
        int32_t e[4];
        for (int32_t &v : e) v = rng.in(1, 60) * (rng.next() % 3 == 0 ? -1 : 1);
        const bool inside = rng.next() & 1;
        auto pos = [&](int32_t ext, int32_t surf) {
            if (!inside) return anyPos(rng, ext, surf);
            const int32_t span = ext < 0 ? -ext : ext;
            if (span > surf) return anyPos(rng, ext, surf);
            const int32_t lo = rng.in(0, surf - span);
            return ext < 0 ? lo + span - 1 : lo;
        };
        const Rect d{pos(e[0], 48), pos(e[1], 40), e[0], e[1]};
        const Rect s{pos(e[2], 48), pos(e[3], 40), e[2], e[3]};
        const Which dst = rng.next() & 1 ? kHost : kWork;
        runCase(b, "ng", Case{kStretch, dst, dst == kHost ? kWork : kHost, rng.in(1, 3), d, s}, false);
    }
    for (int n = 0; n < count * 3 / 4; ++n) {
        int32_t e[4];
        for (int32_t &v : e) v = rng.in(1, 40) * (rng.next() % 4 == 0 ? -1 : 1);
        const Rect d{rng.in(-6, 40), rng.in(-6, 34), e[0], e[1]};
        const Rect s{rng.in(-6, 40), rng.in(-6, 34), e[2], e[3]};
        const Which on = rng.next() & 1 ? kHost : kWork;
        runCase(b, "ss", Case{kStretch, on, on, rng.in(1, 3), d, s}, false);
    }
    for (int n = 0; n < count / 2; ++n) {
        const int32_t w = rng.in(-60, 60), h = rng.in(-50, 50);
        const Rect d{anyPos(rng, w, 48), anyPos(rng, h, 40), w, h};
        const Rect s{anyPos(rng, w, 48), anyPos(rng, h, 40), 0, 0};
        const Which dst = rng.next() & 1 ? kHost : kWork;
        runCase(b, "bb", Case{kBitBlt, dst, rng.next() % 3 == 0 ? dst : (dst == kHost ? kWork : kHost), 3, d, s},
                false);
    }
    const int32_t big[] = {1000, 65535, 65536, 1 << 20, 1 << 24, (1 << 28) - 1, 1 << 28, 1 << 30, INT32_MAX,
                           -INT32_MAX, INT32_MIN};
    for (int32_t v : big)
        for (int32_t small : {1, 3, 8}) {
            runCase(b, "hg", reduce({2, 2, small, 4}, {-5, 2, v, 4}), false);
            runCase(b, "hg", reduce({2, 2, small, 4}, {0, 2, v, 4}), false);
            runCase(b, "hg", enlarge({-5, 2, v, 4}, {2, 2, small, 4}), false);
            runCase(b, "hg", enlarge({0, 2, v, 4}, {2, 2, small, 4}), false);
            runCase(b, "hg", reduce({2, 2, 4, small}, {2, -5, 4, v}), false);
            runCase(b, "hg", enlarge({2, -5, 4, v}, {2, 2, 4, small}), false);
            runCase(b, "hg", Case{kBitBlt, kWork, kHost, 3, {-3, -3, v, v}, {0, 0, 0, 0}}, false);
        }
}

bool wanted(int argc, char **argv, const char *name) {
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        if (!strncmp(argv[i], "seed=", 5)) continue;
        any = true;
        if (!strcmp(argv[i], name)) return true;
    }
    return !any;
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (!strncmp(argv[i], "seed=", 5)) seedBase = strtoull(argv[i] + 5, nullptr, 10) * 1000;
    if (wanted(argc, argv, "axes")) sectionAxes();
    if (wanted(argc, argv, "large")) sectionLarge();
    if (wanted(argc, argv, "planes")) sectionPlanes();
    if (wanted(argc, argv, "frames")) sectionFrames();
    if (wanted(argc, argv, "zero")) sectionZero();
    if (wanted(argc, argv, "outside")) sectionOutside();
    if (wanted(argc, argv, "bottomup")) {
        // The host's frame as a bottom-up DIB section: the picture's top row last in memory.
        printf("bottom-up host\n");
        sectionPlanes("uxy", true, 3000);
        sectionFrames("ufr", true, 1500);
        sectionOutside(true, 4000);
    }
    printf("cases %u skipped %u\n", caseNumber, skipped);
    return 0;
}
