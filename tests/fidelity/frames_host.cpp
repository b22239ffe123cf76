// Runs a table of scenarios through the plug-in's entry points and writes every frame,
// so that the frames of the Linux build can be compared byte for byte with those the
// Windows build draws with GDI. Usage: fidelity_frames OUTPUT_DIR
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_host.h"

using testhost::hostWindow;

namespace {

struct Scenario {
    const char *name;
    int32_t width, height;
    const char *command;
    bool bottomUp = false;  // the host's frame as a bottom-up DIB section
};

// Window sizes, regions inside and partly outside the window, block sizes from 1 to
// beyond the region, and extreme values.
const Scenario scenarios[] = {
    {"whole-16-to-1", 97, 61, "draw/16,1"},
    {"whole-1-to-9", 64, 40, "draw/1,9"},
    {"640x480-block-4", 640, 480, "draw/4"},
    {"hundred-wide-block-7", 100, 37, "draw/7"},
    {"region-inside", 320, 300, "draw/8,1,100,50,299,249"},
    {"region-odd", 53, 47, "draw/5,2,3,4,40,29"},
    {"region-left-top-outside", 100, 37, "draw/4,3,-13,-7,104,38"},
    {"region-right-bottom-outside", 100, 37, "draw/6,3,70,20,140,90"},
    {"region-all-around", 31, 17, "draw/3,1,-1000000000,-5,1000000000,1000"},
    {"region-missing-window", 40, 30, "draw/4,1,50,50,60,60"},
    {"region-reversed", 40, 30, "draw/4,1,30,20,10,5"},
    {"block-beyond-region", 40, 30, "draw/45,38"},
    {"block-beyond-one-axis", 60, 20, "draw/25,18"},
    {"block-huge", 40, 30, "draw/2147483647"},
    {"block-below-one", 24, 12, "draw/2,-2"},
    {"block-int32-min", 24, 12, "draw/-2147483648"},
    {"extremes", 33, 21, "draw/3,1,-2147483648,-2147483648,2147483647,2147483647"},
    {"one-pixel-window", 1, 1, "draw/3,1"},
    {"one-row-window", 57, 1, "draw/5,1"},
    {"one-column-window", 1, 43, "draw/6,1"},
    {"tall-narrow-region", 90, 90, "draw/9,1,40,0,42,89"},
    {"bottom-up-16-to-1", 97, 61, "draw/16,1", true},
    {"bottom-up-region-odd", 53, 47, "draw/5,2,3,4,40,29", true},
    {"bottom-up-region-outside", 100, 37, "draw/4,3,-13,-7,104,38", true},
};

bool writeAll(std::FILE *file, const void *data, size_t size) { return std::fwrite(data, 1, size, file) == size; }

// One file per scenario: per frame, Draw's result then the whole surface, in memory order.
bool run(const Scenario &s, const std::string &dir) {
    testhost::Surface frame = testhost::createSurface(s.width, s.height, s.bottomUp);
    if (frame.dc == nullptr) return false;
    testhost::paintPicture(frame);
    hostWindow.width = s.width;
    hostWindow.height = s.height;
    hostWindow.dc = frame.dc;
    static testhost::Plugin plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
    std::FILE *out = std::fopen((dir + "/" + s.name + ".frames").c_str(), "wb");
    bool ok = plugin.module != nullptr && out != nullptr && plugin.initialize() == 1 && plugin.send(s.command) == 1;
    for (int frameNumber = 0; ok && frameNumber < 40; ++frameNumber) {
        const int32_t result = plugin.draw();
        GdiFlush();
        ok = writeAll(out, &result, sizeof result) &&
             writeAll(out, frame.pixels, sizeof(uint32_t) * size_t(s.width) * size_t(s.height));
        if (plugin.timer() == 0) break;
    }
    if (out != nullptr) std::fclose(out);
    hostWindow.dc = nullptr;
    testhost::destroySurface(frame);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fidelity_frames OUTPUT_DIR\n");
        return 2;
    }
    int failures = 0;
    for (const Scenario &s : scenarios) {
        if (!run(s, argv[1])) {
            std::fprintf(stderr, "%s: could not run\n", s.name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
