// Checks an animated WebP against the frames of the same run:
//   animation_frames ANIMATION FPS FRAME-FOLDER
// Decodes the animation with the WebP library's own decoder and, for every
// frame-NNNN.png in the folder, compares the picture shown at that frame's start
// (frame n starts at n / FPS seconds, in whole milliseconds) with the PNG, byte for
// byte. Prints the first difference; exit status 0 when every frame matches.
#include <webp/demux.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture.h"

namespace {

// A file that cannot be opened gives an empty vector, which main treats as no animation.
std::vector<uint8_t> readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Shown {
    int end = 0;  // the timestamp until which it shows, in milliseconds
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Prints the message and gives the exit status 1 for main to return.
int fail(const std::string &message) {
    std::fprintf(stderr, "animation_frames: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) return fail("usage: animation_frames ANIMATION FPS FRAME-FOLDER");
    const std::vector<uint8_t> file = readFile(argv[1]);
    // A frame rate that is not a number reads as 0 and is refused below.
    const int fps = std::atoi(argv[2]);
    if (file.empty() || fps < 1) return fail("no animation, or a bad frame rate");

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return fail("the WebP library does not match its headers");
    // MODE_BGRA puts the bytes in the order B, G, R, A, which the packing below relies on.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{file.data(), file.size()};
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return fail("the WebP decoder refuses the animation");
    WebPAnimInfo info;
    // Every frame the decoder gives is a whole canvas of this size.
    WebPAnimDecoderGetInfo(decoder, &info);
    std::vector<Shown> shown;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t *canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
            WebPAnimDecoderDelete(decoder);
            return fail("the WebP decoder fails at frame " + std::to_string(shown.size() + 1));
        }
        // The size is multiplied in size_t, so the canvas area cannot overflow an int.
        Shown frame{timestamp, std::vector<uint32_t>(size_t(info.canvas_width) * info.canvas_height)};
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            const uint8_t *bgra = canvas + 4 * i;
            // Only colour is compared, so a pixel with any transparency fails here instead of
            // matching wrongly.
            if (bgra[3] != 255) {
                WebPAnimDecoderDelete(decoder);
                return fail("a pixel that is not opaque in frame " + std::to_string(shown.size() + 1));
            }
            // B 0x10, G 0x20, R 0x30 give 0x00302010, the 0x00RRGGBB the PNGs decode to.
            frame.pixels[i] = uint32_t(bgra[0]) | uint32_t(bgra[1]) << 8 | uint32_t(bgra[2]) << 16;
        }
        shown.push_back(std::move(frame));
    }
    WebPAnimDecoderDelete(decoder);

    int compared = 0;
    // Goes through frame-0001.png, frame-0002.png and so on, stopping at the first name that is
    // missing.
    for (int n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", n + 1);
        const std::filesystem::path path = std::filesystem::path(argv[3]) / name;
        if (!std::filesystem::exists(path)) break;
        const pixelate::tools::DecodedPicture png = pixelate::tools::decodePicture(readFile(path), name);
        if (!png.status.ok()) return fail(pixelate::tools::statusText(png.status));
        // Whole milliseconds, rounded down: at 30 fps frame 1 starts at 33 ms and frame 2 at 66.
        const int start = int(int64_t{n} * 1000 / fps);
        size_t k = 0;
        while (k < shown.size() && shown[k].end <= start) ++k;
        if (k == shown.size()) return fail(std::string(name) + " starts after the animation ends");
        // Checked before comparing, so both pixel vectors have the same length and layout.
        if (png.picture.width != int32_t(info.canvas_width) || png.picture.height != int32_t(info.canvas_height))
            return fail(std::string(name) + " is not the animation's size");
        for (size_t i = 0; i < png.picture.pixels.size(); ++i)
            if (png.picture.pixels[i] != shown[k].pixels[i]) {
                char where[96];
                std::snprintf(where, sizeof where, " differs at %d,%d: %06x in the PNG, %06x in the animation",
                              int(i % info.canvas_width), int(i / info.canvas_width), unsigned(png.picture.pixels[i]),
                              unsigned(shown[k].pixels[i]));
                return fail(name + std::string(where));
            }
        ++compared;
    }
    if (compared == 0) return fail("no frame files to compare");
    const int end = shown.empty() ? 0 : shown.back().end;
    // The last canvas's end must equal the frames' total time: 30 frames at 30 fps need an
    // animation of 1000 ms.
    if (end != int(int64_t{compared} * 1000 / fps))
        return fail("the animation lasts " + std::to_string(end) + " ms, the frames " +
                    std::to_string(int64_t{compared} * 1000 / fps) + " ms");
    std::printf("animation_frames: %d frames match, in %zu frames of the animation\n", compared, shown.size());
    return 0;
}
