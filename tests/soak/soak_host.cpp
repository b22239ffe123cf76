// A host that runs the plug-in as a game does through hours of play: every frame it
// paints its picture, calls Draw and then Timer; every few frames it sends a command
// drawn at random from a table (the whole window, regions in and out of it, block
// sizes from -5 to 5000, texts that are no command); every few hundred frames it
// makes a surface of another size and calls Initialize again, as a resize does. One
// of the sizes is a window too large for the process (40000 x 40000 over a small
// surface): GDI cannot make the work surface, Initialize answers 0, and until the
// next resize every Draw must answer 0 and leave the frame as painted.
//
// At each checkpoint, taken whenever the window sizes have come round to the first
// again, it records what the process holds: its GDI objects and private memory on
// Windows, the stand-in's live objects and the resident memory on Linux. The run
// passes when the object count at the end equals the one at the first checkpoint
// (the first round of sizes is the warm-up), the memory at the end is within
// --memory-slack of it, every Message and Timer answers what the library's own
// reader says it should, and every sampled frame equals the frame the host gets by
// making the two copies itself.
//
// With --cycles N it first loads the plug-in, starts it, sends a command, draws and
// unloads it N times, as a host that loads the effect per scene or per level does, and
// then calls Initialize N times in one load: the objects must be as many after each
// series as before it.
//
//   soak_host FRAMES [--seed N] [--resize-every N] [--check-every N] [--memory-slack KIB]
//             [--cycles N]
//
// FRAMES is a multiple of a round of sizes (8 x --resize-every). Prints one line per
// checkpoint; exits 0 when the run passes, 1 when it fails, 2 on a usage error.
#include <windows.h>

#ifndef _WIN32
#include <pixelate_win32.h>
#include <unistd.h>
#endif

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_report.h"
#include "test_host.h"

using testhost::Surface;

namespace {

struct Options {
    int64_t frames = 0;
    uint64_t seed = 1;
    int64_t resizeEvery = 250;
    int64_t checkEvery = 97;
    int64_t memorySlackKib = 1024;
    int64_t cycles = 0;
};

// The window sizes a resize cycles through, each over a surface of the host's; some
// surfaces bottom-up, as Windows code often makes them.
struct WindowSize {
    int32_t width;
    int32_t height;
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    bool bottomUp;
    bool binds;  // false: no work surface of this size can be made, Initialize answers 0
};
const WindowSize windowSizes[] = {
    {320, 240, 320, 240, false, true}, {97, 61, 97, 61, true, true},   {640, 480, 640, 480, false, true},
    {1, 1, 1, 1, false, true},         {200, 150, 200, 150, true, true}, {33, 480, 33, 480, false, true},
    {640, 7, 640, 7, true, true},      {40000, 40000, 64, 48, false, false},
};
constexpr int64_t sizeCount = int64_t(sizeof windowSizes / sizeof windowSizes[0]);

// splitmix64: the same run for the same seed on every platform.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // From low to high, both inclusive.
    int64_t between(int64_t low, int64_t high) { return low + int64_t(next() % uint64_t(high - low + 1)); }
};

// Mostly small block sizes, so animations end and frames show blocks; now and then
// sizes up to 5000 and below 1.
int64_t randomBlockSize(Random &random) {
    const int64_t kind = random.between(0, 9);
    if (kind < 5) return random.between(-5, 16);
    if (kind < 8) return random.between(17, 200);
    return random.between(201, 5000);
}

// An edge of a region along a side of the given length: inside, just outside, far
// outside, or at the ends of the 32-bit range.
int64_t randomEdge(Random &random, int32_t length) {
    switch (random.between(0, 5)) {
        case 0:
        case 1:
        case 2: return random.between(0, length - 1);
        case 3: return random.between(-length, -1);
        case 4: return random.between(length, 4 * int64_t{length});
        default: {
            const int64_t extremes[] = {INT32_MIN, INT32_MAX, -1000000000, 1000000000, -1, 0};
            return extremes[random.between(0, 5)];
        }
    }
}

// Texts a host may pass that hold no command, or not the one they seem to.
const char *const otherTexts[] = {
    "hello", "draw 4", "draw/1,2,3", "", "draw/", "draw/8px,1", "say draw/3,1 now", "draw/2,1,0,0,9",
};

std::string randomText(Random &random, int32_t width, int32_t height) {
    char text[128];
    const int64_t form = random.between(0, 11);
    if (form == 0) return otherTexts[random.between(0, int64_t(sizeof otherTexts / sizeof otherTexts[0]) - 1)];
    if (form <= 3) {
        std::snprintf(text, sizeof text, "draw/%" PRId64, randomBlockSize(random));
    } else if (form <= 6) {
        std::snprintf(text, sizeof text, "draw/%" PRId64 ",%" PRId64, randomBlockSize(random), randomBlockSize(random));
    } else {
        const int64_t start = randomBlockSize(random);
        const int64_t end = randomBlockSize(random);
        const int64_t left = randomEdge(random, width);
        const int64_t top = randomEdge(random, height);
        const int64_t right = randomEdge(random, width);
        const int64_t bottom = randomEdge(random, height);
        std::snprintf(text, sizeof text, "draw/%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64,
                      start, end, left, top, right, bottom);
    }
    return text;
}

// What the process holds at a checkpoint.
struct Usage {
    uint64_t objects;
    uint64_t memoryKib;
};

#ifdef _WIN32
// GDI objects by handle: where GetGuiResources answers 0 (Wine), the objects are
// counted by asking GetObjectType of every 16-bit handle index, which GDI maps to
// the object in that slot of its table.
uint64_t probedGdiObjects() {
    uint64_t count = 0;
    for (uintptr_t index = 1; index <= 0xffff; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    return count;
}

bool guiResourcesAnswer() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != 0; }

// Committed private memory: every region of the address space that is the process's own.
uint64_t privateKib() {
    uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    const char *address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
        const char *next = static_cast<const char *>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return bytes / 1024;
}

const char *objectsMeaning() {
    return guiResourcesAnswer() ? "GDI objects (GetGuiResources)"
                                : "GDI objects (by handle; GetGuiResources answers 0 here)";
}
const char *memoryMeaning() { return "private memory"; }

Usage usage() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return Usage{reported != 0 ? reported : probedGdiObjects(), privateKib()};
}
#else
uint64_t residentKib() {
    std::FILE *file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * uint64_t(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

const char *objectsMeaning() { return "the stand-in's live DCs and bitmaps"; }
const char *memoryMeaning() { return "resident memory"; }

Usage usage() { return Usage{PixelateWin32LiveObjects(), residentKib()}; }
#endif

// What the host expects of the plug-in, learnt from the library's own reader.
struct Expected {
    pixelate::tools::CommandReport command;
    int64_t step = 0;
    bool animating = false;

    int32_t blockSize() const { return pixelate::tools::blockSizeAfterTicks(command, step); }
};

// Initialize puts the whole window and block size 1 in place, as draw/1 sets them.
void resetAfterInitialize(Expected &expected, int32_t width, int32_t height) {
    char text[] = "draw/1";
    expected.command = pixelate::tools::reportCommand(text, width, height);
    expected.step = 0;
}

class Soak {
public:
    explicit Soak(const Options &options) : options_(options), random_{options.seed} {}

    bool run() {
        if (options_.cycles > 0 && !cycle(options_.cycles)) return false;
        plugin_ = testhost::loadPlugin(testhost::pluginBesideExecutable());
        if (plugin_.module == nullptr) return fail("cannot load " + testhost::pluginBesideExecutable());
        const int64_t round = options_.resizeEvery * sizeCount;
        std::printf("soak: %" PRId64 " frames, seed %" PRIu64 ", Initialize every %" PRId64
                    " frames over %" PRId64 " window sizes, a frame checked every %" PRId64 "\n",
                    options_.frames, options_.seed, options_.resizeEvery, sizeCount, options_.checkEvery);
        std::printf("soak: objects are %s; memory is %s\n", objectsMeaning(), memoryMeaning());
        std::printf("%10s %10s %8s %12s %10s %8s %10s %8s\n", "checkpoint", "frame", "objects", "memory KiB",
                    "commands", "taken", "Initialize", "checked");
        std::fflush(stdout);
        for (int64_t frame = 0; frame <= options_.frames; ++frame) {
            if (frame % options_.resizeEvery == 0 && !resize(frame)) return false;
            if (frame > 0 && frame % round == 0) checkpoint(frame);
            if (frame == options_.frames) break;
            if (frame == nextCommand_ && !sendCommand(frame)) return false;
            if (!drawAndTick(frame)) return false;
        }
        return verdict();
    }

private:
    bool fail(const std::string &why) {
        std::printf("soak: FAILED: %s\n", why.c_str());
        return false;
    }

    // One start of the plug-in, as a scene starts: Initialize, a command, a frame.
    static bool start(const testhost::Plugin &plugin) {
        return plugin.initialize() == 1 && plugin.send("draw/4") == 1 && plugin.draw() != 0;
    }

    bool flat(const char *series, int64_t cycles, const Usage &before) {
        const Usage after = usage();
        std::printf("soak: %" PRId64 " %s: objects %" PRIu64 " before, %" PRIu64 " after\n", cycles, series,
                    before.objects, after.objects);
        std::fflush(stdout);
        return after.objects == before.objects || fail(std::string("objects grew over the ") + series);
    }

    // Loads and unloads, then Initialize again and again in one load; the first of each
    // is a warm-up, for what GDI itself keeps once used.
    bool cycle(int64_t cycles) {
        Surface surface = testhost::createSurface(64, 48);
        if (surface.dc == nullptr) return fail("cannot make the host's surface for the cycles");
        testhost::paintPicture(surface);
        testhost::hostWindow = {64, 48, surface.dc};
        const std::string path = testhost::pluginBesideExecutable();
        Usage before{0, 0};
        for (int64_t i = 0; i <= cycles; ++i) {
            if (i == 1) before = usage();
            const testhost::Plugin plugin = testhost::loadPlugin(path);
            const bool started = plugin.module != nullptr && start(plugin);
            if (plugin.module != nullptr) FreeLibrary(static_cast<HMODULE>(plugin.module));
            if (!started) return fail("load, Initialize, Message, Draw failed in cycle " + std::to_string(i));
        }
        if (!flat("loads and unloads", cycles, before)) return false;
        const testhost::Plugin plugin = testhost::loadPlugin(path);
        bool started = plugin.module != nullptr && start(plugin);
        before = usage();
        for (int64_t i = 0; started && i < cycles; ++i) started = start(plugin);
        const bool kept = started && flat("Initialize calls in one load", cycles, before);
        if (plugin.module != nullptr) FreeLibrary(static_cast<HMODULE>(plugin.module));
        testhost::destroySurface(surface);
        if (!started) return fail("Initialize, Message, Draw failed in one load");
        return kept;
    }

    // A new surface of the next size first, then Initialize, then the old surface goes.
    bool resize(int64_t frame) {
        const WindowSize &size = windowSizes[(frame / options_.resizeEvery) % sizeCount];
        Surface opened = testhost::createSurface(size.surfaceWidth, size.surfaceHeight, size.bottomUp);
        if (opened.dc == nullptr) return fail("cannot make the host's surface at frame " + std::to_string(frame));
        testhost::hostWindow = {size.width, size.height, opened.dc};
        const int32_t bound = plugin_.initialize();
        testhost::destroySurface(frame_);
        frame_ = opened;
        windowWidth_ = size.width;
        windowHeight_ = size.height;
        ++initializeCalls_;
        if (bound != (size.binds ? 1 : 0))
            return fail("Initialize returned " + std::to_string(bound) + " for a " + std::to_string(size.width) + "x" +
                        std::to_string(size.height) + " window at frame " + std::to_string(frame));
        // Unbound, the library keeps its block sizes and region and draws nothing.
        bound_ = bound == 1;
        if (bound_) resetAfterInitialize(expected_, size.width, size.height);
        picture_.resize(size_t(frame_.width) * size_t(frame_.height));
        for (int32_t y = 0; y < frame_.height; ++y)
            for (int32_t x = 0; x < frame_.width; ++x)
                picture_[size_t(y) * size_t(frame_.width) + size_t(x)] = testhost::pictureAt(x, y);
        return true;
    }

    bool sendCommand(int64_t frame) {
        nextCommand_ = frame + random_.between(1, 8);
        const std::string text = randomText(random_, windowWidth_, windowHeight_);
        const pixelate::tools::CommandReport report = pixelate::tools::reportCommand(text.c_str(), windowWidth_,
                                                                                     windowHeight_);
        ++commands_;
        if (plugin_.send(text) != report.taken)
            return fail("Message('" + text + "') did not answer " + std::to_string(report.taken) + " at frame " +
                        std::to_string(frame));
        if (report.taken == 0) return true;
        ++taken_;
        expected_.command = report;
        expected_.step = 0;
        expected_.animating = true;
        return true;
    }

    void paint() {
        GdiFlush();
        for (int32_t y = 0; y < frame_.height; ++y)
            std::memcpy(frame_.row(y), &picture_[size_t(y) * size_t(frame_.width)], size_t(frame_.width) * 4);
    }

    bool drawAndTick(int64_t frame) {
        paint();
        const int32_t result = plugin_.draw();
        const pixelate::tools::CommandReport &command = expected_.command;
        const bool visible = command.visible.width > 0 && command.visible.height > 0;
        if (frame % options_.checkEvery == 0) {
            if (!checkFrame(frame, result)) return false;
        } else if (!bound_ && result != 0) {
            return fail("Draw returned " + std::to_string(result) + " unbound at frame " + std::to_string(frame));
        } else if (bound_ && !visible && result != 1) {
            return fail("Draw returned " + std::to_string(result) + " with nothing visible at frame " +
                        std::to_string(frame));
        }
        // Only a frame drawn ends an animation.
        if (bound_ && expected_.blockSize() == command.command.walk.endBlockSize) expected_.animating = false;
        const int32_t ticked = plugin_.timer();
        if (ticked != (expected_.animating ? 1 : 0))
            return fail("Timer returned " + std::to_string(ticked) + " at frame " + std::to_string(frame));
        if (ticked == 1) ++expected_.step;
        return true;
    }

    // The frame against the one the host makes with the same two copies on its own
    // surfaces; unbound, the picture as painted and 0.
    bool checkFrame(int64_t frame, int32_t result) {
        if (!bound_) {
            GdiFlush();
            ++checked_;
            if (result == 0 && frame_.copy() == picture_) return true;
            return fail("frame " + std::to_string(frame) + ", unbound: Draw returned " + std::to_string(result) +
                        (frame_.copy() == picture_ ? "" : " and changed the picture"));
        }
        const pixelate::tools::CommandReport &c = expected_.command;
        const int32_t block = pixelate::drawnBlockSize(expected_.blockSize());
        Surface source = testhost::createSurface(frame_.width, frame_.height);
        Surface work = testhost::createSurface(frame_.width, frame_.height);
        if (source.dc == nullptr || work.dc == nullptr) return fail("cannot make the reference surfaces");
        GdiFlush();
        std::memcpy(source.pixels, picture_.data(), picture_.size() * 4);
        int32_t expectedResult = 1;
        if (c.visible.width > 0 && c.visible.height > 0) {
            const int32_t x = c.visible.left, y = c.visible.top, w = c.visible.width, h = c.visible.height;
            SetStretchBltMode(work.dc, COLORONCOLOR);
            SetStretchBltMode(source.dc, COLORONCOLOR);
            StretchBlt(work.dc, x, y, w / block, h / block, source.dc, x, y, w, h, SRCCOPY);
            expectedResult = StretchBlt(source.dc, x, y, w, h, work.dc, x, y, w / block, h / block, SRCCOPY);
        }
        GdiFlush();
        const bool same = frame_.copy() == source.copy();
        testhost::destroySurface(source);
        testhost::destroySurface(work);
        ++checked_;
        if (!same || (result != 0) != (expectedResult != 0)) {
            char what[200];
            std::snprintf(what, sizeof what,
                          "frame %" PRId64 " (%dx%d window, block %d, region %d,%d %dx%d): %s, Draw returned %d",
                          frame, int(frame_.width), int(frame_.height), int(block), int(c.visible.left),
                          int(c.visible.top), int(c.visible.width), int(c.visible.height),
                          same ? "the pixels are right" : "the pixels differ from the reference", int(result));
            return fail(what);
        }
        return true;
    }

    void checkpoint(int64_t frame) {
        const Usage now = usage();
        if (checkpoints_.empty()) first_ = now;
        checkpoints_.push_back(now);
        std::printf("%10zu %10" PRId64 " %8" PRIu64 " %12" PRIu64 " %10" PRId64 " %8" PRId64 " %10" PRId64
                    " %8" PRId64 "\n",
                    checkpoints_.size(), frame, now.objects, now.memoryKib, commands_, taken_, initializeCalls_,
                    checked_);
        std::fflush(stdout);
    }

    bool verdict() {
        if (checkpoints_.size() < 2) return fail("fewer than two checkpoints: give more frames");
        const Usage &last = checkpoints_.back();
        const int64_t grown = int64_t(last.memoryKib) - int64_t(first_.memoryKib);
        char line[200];
        std::snprintf(line, sizeof line,
                      "objects %" PRIu64 " at the first checkpoint, %" PRIu64 " at the end; memory %" PRIu64
                      " KiB, then %" PRIu64 " KiB (%+" PRId64 ")",
                      first_.objects, last.objects, first_.memoryKib, last.memoryKib, grown);
        if (last.objects != first_.objects) return fail(line);
        if (grown > options_.memorySlackKib)
            return fail(std::string(line) + ": more than " + std::to_string(options_.memorySlackKib) + " KiB");
        std::printf("soak: passed: %s\n", line);
        return true;
    }

    Options options_;
    Random random_;
    testhost::Plugin plugin_;
    Surface frame_;
    int32_t windowWidth_ = 0;  // as the host reports it; the surface may be smaller
    int32_t windowHeight_ = 0;
    bool bound_ = false;
    std::vector<uint32_t> picture_;
    Expected expected_;
    int64_t nextCommand_ = 0;
    int64_t commands_ = 0;
    int64_t taken_ = 0;
    int64_t initializeCalls_ = 0;
    int64_t checked_ = 0;
    Usage first_{0, 0};
    std::vector<Usage> checkpoints_;
};

bool readCount(const char *text, int64_t low, int64_t &value) {
    char *end = nullptr;
    const long long read = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || read < low) return false;
    value = read;
    return true;
}

int usageError(const char *why) {
    std::fprintf(stderr,
                 "soak_host: %s\nusage: soak_host FRAMES [--seed N] [--resize-every N] [--check-every N] "
                 "[--memory-slack KIB] [--cycles N]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (argc < 2 || !readCount(argv[1], 1, options.frames)) return usageError("FRAMES must be a whole number from 1");
    for (int i = 2; i < argc; i += 2) {
        if (i + 1 >= argc) return usageError("an option lacks its value");
        int64_t value = 0;
        if (!readCount(argv[i + 1], 0, value)) return usageError("an option's value is not a whole number");
        const std::string name = argv[i];
        if (name == "--seed") {
            options.seed = uint64_t(value);
        } else if (name == "--resize-every" && value >= 1) {
            options.resizeEvery = value;
        } else if (name == "--check-every" && value >= 1) {
            options.checkEvery = value;
        } else if (name == "--memory-slack") {
            options.memorySlackKib = value;
        } else if (name == "--cycles") {
            options.cycles = value;
        } else {
            return usageError("unknown option or value out of range");
        }
    }
    if (options.frames % (options.resizeEvery * sizeCount) != 0)
        return usageError("FRAMES must be a multiple of 8 x --resize-every");
    Soak soak(options);
    return soak.run() ? 0 : 1;
}
