// The speed of a frame on Linux: Draw through the plug-in's entry points (libpixelate.so
// over the stand-in's StretchBlt) against memset of the frame (the floor: the enlarging
// copy writes every pixel of the region), memcpy of the frame, a naive nearest-neighbour
// loop and pixman doing the same two copies; and Message on long texts against strlen.
// Every figure is a ratio of medians taken in one run, repetitions interleaved.
//
// Usage: pixelate_bench [--markdown=FILE] [--goals=FILE] [Google Benchmark flags]
// --goals writes the stand-in's fast road that ran, then one line per Draw case:
// the case, Draw ÷ floor, its goal, pixman ÷ Draw, its goal and whether both are met.
#include <pixelate_win32.h>
#include <windows.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

struct Region {
    int32_t left, top, width, height;
};

struct Case {
    const char *name;
    int32_t width, height;  // the window
    int32_t block;
    Region region;
    const char *command;
    double maxOverFloor, minPixmanOverDraw;  // the goals
};

const Case cases[] = {
    {"1920x1080 block 2", 1920, 1080, 2, {0, 0, 1920, 1080}, "draw/2", 2.0, 1.5},
    {"1920x1080 block 4", 1920, 1080, 4, {0, 0, 1920, 1080}, "draw/4", 1.3, 3},
    {"1920x1080 block 16", 1920, 1080, 16, {0, 0, 1920, 1080}, "draw/16", 1.1, 3},
    {"1920x1080 block 64", 1920, 1080, 64, {0, 0, 1920, 1080}, "draw/64", 1.1, 3},
    {"640x480 block 4", 640, 480, 4, {0, 0, 640, 480}, "draw/4", 1.6, 3},
    {"200x200 region in 1920x1080, block 8", 1920, 1080, 8, {100, 50, 200, 200}, "draw/8,8,100,50,299,249", 0.1,
     3},
};

// Draw's own copies against the same two copies by StretchBlt: what Draw asks of the
// host's DC before it copies may cost at most this share beyond them.
constexpr double kMaxOverCopies = 1.3;

// A window's frame surface, a second frame for memcpy to write, and a work surface for
// the naive loop and pixman; made once per size and kept. All three are the stand-in's
// surfaces, so every contender writes memory laid out as Draw's is (huge pages included).
struct Window {
    testhost::Surface frame, copy, work;
};

Window &windowOf(int32_t width, int32_t height) {
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Window>> windows;
    std::unique_ptr<Window> &w = windows[{width, height}];
    if (!w) {
        w = std::make_unique<Window>();
        w->frame = testhost::createSurface(width, height);
        if (w->frame.dc != nullptr) testhost::paintPicture(w->frame);
        w->copy = testhost::createSurface(width, height);
        w->work = testhost::createSurface(width, height);
    }
    return *w;
}

size_t frameBytes(const Case &c) { return sizeof(uint32_t) * size_t(c.width) * size_t(c.height); }

void runMemset(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    for (auto _ : state) {
        std::memset(w.frame.pixels, 0x5a, frameBytes(c));
        benchmark::ClobberMemory();
    }
}

// The floor of the region alone: each of its rows written once.
void runMemsetRegion(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    const Region &r = c.region;
    for (auto _ : state) {
        for (int32_t y = 0; y < r.height; ++y)
            std::memset(w.frame.pixels + size_t(r.top + y) * c.width + r.left, 0x5a, sizeof(uint32_t) * r.width);
        benchmark::ClobberMemory();
    }
}

void runMemcpy(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    for (auto _ : state) {
        std::memcpy(w.copy.pixels, w.frame.pixels, frameBytes(c));
        benchmark::ClobberMemory();
    }
}

testhost::Plugin &plugin() {
    static testhost::Plugin p = testhost::loadPlugin(testhost::pluginBesideExecutable());
    return p;
}

void runDraw(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    testhost::hostWindow = testhost::HostWindow{c.width, c.height, w.frame.dc};
    const testhost::Plugin &p = plugin();
    if (p.module == nullptr || w.frame.dc == nullptr || p.initialize() != 1 || p.send(c.command) != 1) {
        state.SkipWithError("plug-in not loaded or not started");
        return;
    }
    // The work surface is fresh from Initialize: its pages are touched before timing.
    for (int n = 0; n < 3; ++n) p.draw();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.draw());
        benchmark::ClobberMemory();
    }
}

// What Draw does without pixelate's own copies: the host's two StretchBlt calls through
// the stand-in, with a work surface made as the plug-in makes its own. Draw may cost
// little more than these, however small the region: what it asks before it copies is
// paid on every frame.
void runHostCopies(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    const HDC work = CreateCompatibleDC(w.frame.dc);
    const HBITMAP workBitmap = CreateCompatibleBitmap(w.frame.dc, c.width, c.height);
    if (work == nullptr || workBitmap == nullptr || SelectObject(work, workBitmap) == nullptr) {
        state.SkipWithError("no work surface");
    } else {
        SetStretchBltMode(work, COLORONCOLOR);
        const Region &r = c.region;
        const int32_t rw = r.width / c.block, rh = r.height / c.block;
        for (int n = 0; n < 3; ++n) StretchBlt(work, r.left, r.top, rw, rh, w.frame.dc, r.left, r.top, r.width,
                                               r.height, SRCCOPY);
        for (auto _ : state) {
            StretchBlt(work, r.left, r.top, rw, rh, w.frame.dc, r.left, r.top, r.width, r.height, SRCCOPY);
            benchmark::DoNotOptimize(
                StretchBlt(w.frame.dc, r.left, r.top, r.width, r.height, work, r.left, r.top, rw, rh, SRCCOPY));
            benchmark::ClobberMemory();
        }
    }
    if (work != nullptr) DeleteDC(work);
    if (workBitmap != nullptr) DeleteObject(workBitmap);
}

// Nearest neighbour as it is usually first written: an index computed per pixel.
void naiveFrame(uint32_t *frame, uint32_t *work, int32_t stride, const Region &r, int32_t block) {
    const int32_t rw = r.width / block, rh = r.height / block;
    for (int32_t y = 0; y < rh; ++y)
        for (int32_t x = 0; x < rw; ++x)
            work[size_t(r.top + y) * stride + r.left + x] =
                frame[size_t(r.top + y * r.height / rh) * stride + r.left + x * r.width / rw];
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            frame[size_t(r.top + y) * stride + r.left + x] =
                work[size_t(r.top + y * rh / r.height) * stride + r.left + x * rw / r.width];
}

void runNaive(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    for (auto _ : state) {
        naiveFrame(w.frame.pixels, w.work.pixels, c.width, c.region, c.block);
        benchmark::ClobberMemory();
    }
}

// pixman's nearest-neighbour scaling, the same two copies: images over the region of
// the frame and the reduced rectangle of the work buffer, each with a scaling
// transform (destination to source) where it is read.
struct PixmanFrame {
    pixman_image_t *regionIn, *regionOut, *reducedIn, *reducedOut;
    int32_t width, height, reducedWidth, reducedHeight;
};

pixman_image_t *imageOver(uint32_t *pixels, int32_t stride, int32_t left, int32_t top, int32_t width,
                          int32_t height) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels + size_t(top) * stride + left,
                                    stride * int32_t(sizeof(uint32_t)));
}

void scaleWhenRead(pixman_image_t *image, int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(fromWidth) / toWidth),
                                pixman_double_to_fixed(double(fromHeight) / toHeight));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

PixmanFrame pixmanFrame(Window &w, const Case &c) {
    const Region &r = c.region;
    PixmanFrame f{};
    f.width = r.width;
    f.height = r.height;
    f.reducedWidth = r.width / c.block;
    f.reducedHeight = r.height / c.block;
    f.regionIn = imageOver(w.frame.pixels, c.width, r.left, r.top, r.width, r.height);
    f.regionOut = imageOver(w.frame.pixels, c.width, r.left, r.top, r.width, r.height);
    f.reducedIn = imageOver(w.work.pixels, c.width, r.left, r.top, f.reducedWidth, f.reducedHeight);
    f.reducedOut = imageOver(w.work.pixels, c.width, r.left, r.top, f.reducedWidth, f.reducedHeight);
    scaleWhenRead(f.regionIn, r.width, r.height, f.reducedWidth, f.reducedHeight);
    scaleWhenRead(f.reducedIn, f.reducedWidth, f.reducedHeight, r.width, r.height);
    return f;
}

void releasePixmanFrame(PixmanFrame &f) {
    for (pixman_image_t *image : {f.regionIn, f.regionOut, f.reducedIn, f.reducedOut}) pixman_image_unref(image);
}

void runPixman(benchmark::State &state, const Case &c) {
    Window &w = windowOf(c.width, c.height);
    PixmanFrame f = pixmanFrame(w, c);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, f.regionIn, nullptr, f.reducedOut, 0, 0, 0, 0, 0, 0, f.reducedWidth,
                                 f.reducedHeight);
        pixman_image_composite32(PIXMAN_OP_SRC, f.reducedIn, nullptr, f.regionOut, 0, 0, 0, 0, 0, 0, f.width,
                                 f.height);
        benchmark::ClobberMemory();
    }
    releasePixmanFrame(f);
}

// Texts for Message, each at 256 KB and 1 MB: no command at all, a command at the very
// end, and a command whose one field is the whole text. None is split by Message, so
// every iteration reads the same text.
struct Text {
    const char *name;
    std::string (*make)(size_t size);
};

std::string filler(size_t size) {
    std::string t(size, ' ');
    static const char words[] = "a drab drawl draws no slash ";
    for (size_t i = 0; i < size; ++i) t[i] = words[i % (sizeof words - 1)];
    return t;
}

const Text texts[] = {
    {"no command", [](size_t size) { return filler(size); }},
    {"command at the end", [](size_t size) { return filler(size - 6) + "draw/4"; }},
    {"one long field", [](size_t size) { return "draw/" + std::string(size - 5, '7'); }},
};

constexpr size_t kSmallText = size_t{256} << 10;
constexpr size_t kLargeText = size_t{1} << 20;

void runStrlen(benchmark::State &state, std::string text) {
    for (auto _ : state) benchmark::DoNotOptimize(std::strlen(text.data()));
}

void runMessage(benchmark::State &state, std::string text) {
    const testhost::Plugin &p = plugin();
    if (p.module == nullptr) {
        state.SkipWithError("plug-in not loaded");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(p.message(text.data()));
}

std::string frameName(const Case &c) { return std::to_string(c.width) + "x" + std::to_string(c.height); }

void registerAll() {
    std::map<std::string, bool> frames;
    for (const Case &c : cases) {
        if (!frames[frameName(c)]) {
            frames[frameName(c)] = true;
            benchmark::RegisterBenchmark(("memset/" + frameName(c)).c_str(), runMemset, c);
            benchmark::RegisterBenchmark(("memcpy/" + frameName(c)).c_str(), runMemcpy, c);
        }
        if (c.region.width != c.width || c.region.height != c.height)
            benchmark::RegisterBenchmark((std::string("memset/") + c.name).c_str(), runMemsetRegion, c);
        benchmark::RegisterBenchmark((std::string("draw/") + c.name).c_str(), runDraw, c);
        benchmark::RegisterBenchmark((std::string("copies/") + c.name).c_str(), runHostCopies, c);
        benchmark::RegisterBenchmark((std::string("pixman/") + c.name).c_str(), runPixman, c);
        benchmark::RegisterBenchmark((std::string("naive/") + c.name).c_str(), runNaive, c);
    }
    for (const Text &t : texts)
        for (size_t size : {kSmallText, kLargeText}) {
            const std::string suffix = std::string(t.name) + "/" + std::to_string(size >> 10) + "KB";
            benchmark::RegisterBenchmark(("strlen/" + suffix).c_str(), runStrlen, t.make(size));
            benchmark::RegisterBenchmark(("message/" + suffix).c_str(), runMessage, t.make(size));
        }
}

// Keeps each benchmark's median (CPU time per iteration) while the console shows progress.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A ratio of two medians; a missing figure shows as "n/a".
struct Medians {
    const std::map<std::string, double> &of;
    bool has(const std::string &name) const { return of.count(name) != 0; }
    double at(const std::string &name) const { return of.at(name); }
    std::string ratio(const std::string &a, const std::string &b, int decimals) const {
        return has(a) && has(b) ? fixed(at(a) / at(b), decimals) : std::string("n/a");
    }
};

// A Draw case's figures against its goals: Draw over the floor, pixman over Draw.
struct Goals {
    std::string draw, pixman, floor, met;
};

Goals goalsOf(const Medians &m, const Case &c) {
    Goals g{std::string("draw/") + c.name, std::string("pixman/") + c.name, "memset/" + frameName(c), "n/a"};
    if (m.has(g.draw) && m.has(g.pixman) && m.has(g.floor))
        g.met = m.at(g.draw) / m.at(g.floor) <= c.maxOverFloor && m.at(g.pixman) / m.at(g.draw) >= c.minPixmanOverDraw
                    ? "yes"
                    : "no";
    return g;
}

// One line per Draw case, tab-separated, for scripts/bench to set the roads side by side.
std::string goalLines(const std::map<std::string, double> &medians) {
    const Medians m{medians};
    std::string lines = std::string("road\t") + PixelateWin32ScalerRoad() + "\n";
    for (const Case &c : cases) {
        const Goals g = goalsOf(m, c);
        lines += std::string(c.name) + "\t" + m.ratio(g.draw, g.floor, 3) + "\t" + fixed(c.maxOverFloor, 2) + "\t" +
                 m.ratio(g.pixman, g.draw, 2) + "\t" + fixed(c.minPixmanOverDraw, 1) + "\t" + g.met + "\n";
    }
    return lines;
}

// The tables of docs/performance.md.
std::string markdown(const std::map<std::string, double> &medians) {
    const Medians m{medians};
    auto has = [&](const std::string &name) { return m.has(name); };
    auto at = [&](const std::string &name) { return m.at(name); };
    auto ratio = [&](const std::string &a, const std::string &b, int decimals) { return m.ratio(a, b, decimals); };
    std::string md;
    md += "| case | Draw ÷ floor | goal | Draw ÷ memcpy | pixman ÷ Draw | goal | naive ÷ Draw | goals met |\n";
    md += "|---|---|---|---|---|---|---|---|\n";
    for (const Case &c : cases) {
        const Goals g = goalsOf(m, c);
        md += std::string("| ") + c.name + " | " + ratio(g.draw, g.floor, 3) + " | ≤ " + fixed(c.maxOverFloor, 2) +
              " | " + ratio(g.draw, "memcpy/" + frameName(c), 3) + " | " + ratio(g.pixman, g.draw, 2) + " | ≥ " +
              fixed(c.minPixmanOverDraw, 1) + " | " + ratio(std::string("naive/") + c.name, g.draw, 1) + " | " +
              g.met + " |\n";
    }
    md += std::string("\nThe stand-in's `StretchBlt` ran its `") + PixelateWin32ScalerRoad() +
          "` road. The floor is one `memset` of the whole window's frame";
    for (const char *frame : {"1920x1080", "640x480"}) {
        const std::string floor = std::string("memset/") + frame, copy = std::string("memcpy/") + frame;
        if (has(floor) && has(copy))
            md += std::string(", at ") + frame + " " + fixed(at(floor) / 1e3, 0) + " µs (memcpy ÷ memset " +
                  ratio(copy, floor, 2) + ")";
    }
    md += "; the region case is measured against the whole window's floor.\n\n";

    md += "| how the cost grows | Draw | memset (floor) |\n|---|---|---|\n";
    md += "| 1920x1080 ÷ 640x480 at block 4 (6.75 times the pixels) | " +
          ratio("draw/1920x1080 block 4", "draw/640x480 block 4", 2) + " | " +
          ratio("memset/1920x1080", "memset/640x480", 2) + " |\n";
    for (const char *block : {"2", "4", "16"})
        md += std::string("| block ") + block + " ÷ block 64 at 1920x1080 | " +
              ratio(std::string("draw/1920x1080 block ") + block, "draw/1920x1080 block 64", 2) + " | 1 |\n";
    const std::string regionCase = cases[5].name;
    md += "| 200x200 region ÷ whole 1920x1080 window (0.019 times the pixels), Draw at block 8 and 64 | " +
          ratio("draw/" + regionCase, "draw/1920x1080 block 64", 3) + " | " +
          ratio("memset/" + regionCase, "memset/1920x1080", 3) + " |\n";
    md += "| 200x200 region: Draw ÷ memset of the region's rows | " + ratio("draw/" + regionCase, "memset/" + regionCase, 2) +
          " | 1 |\n\n";

    md += "| case | Draw ÷ the host's own two StretchBlt | goal |\n|---|---|---|\n";
    for (const Case &c : cases)
        md += std::string("| ") + c.name + " | " + ratio(std::string("draw/") + c.name, std::string("copies/") + c.name, 3) +
              " | ≤ " + fixed(kMaxOverCopies, 2) + " |\n";
    md += "\n";

    md += "| Message on a text of | Message ÷ strlen, 1 MB | 1 MB ÷ 256 KB (linear: 4) |\n|---|---|---|\n";
    for (const Text &t : texts) {
        const std::string large = std::string(t.name) + "/1024KB", small = std::string(t.name) + "/256KB";
        md += std::string("| ") + t.name + " | " + ratio("message/" + large, "strlen/" + large, 2) + " | " +
              ratio("message/" + large, "message/" + small, 2) + " |\n";
    }
    return md;
}

bool writeFile(const std::string &name, const std::string &text) {
    std::FILE *out = std::fopen(name.c_str(), "w");
    if (out != nullptr && std::fputs(text.c_str(), out) >= 0 && std::fclose(out) == 0) return true;
    std::fprintf(stderr, "pixelate_bench: cannot write %s\n", name.c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    std::string markdownFile, goalsFile;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--markdown=", 11) == 0)
            markdownFile = argv[i] + 11;
        else if (i > 0 && std::strncmp(argv[i], "--goals=", 8) == 0)
            goalsFile = argv[i] + 8;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    std::fprintf(stderr, "pixelate_bench: the stand-in's StretchBlt takes its %s road\n",
                 PixelateWin32ScalerRoad());
    registerAll();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!goalsFile.empty() && !writeFile(goalsFile, goalLines(reporter.medians))) return 1;
    const std::string md = markdown(reporter.medians);
    if (markdownFile.empty()) {
        std::fputs(md.c_str(), stdout);
        return 0;
    }
    return writeFile(markdownFile, md) ? 0 : 1;
}
