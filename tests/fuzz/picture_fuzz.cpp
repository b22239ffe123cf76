// The tools' road from a picture file to a frame, on any bytes: the header read and
// its size checked, the decoding within its limits, the fit to a window, the picture
// painted into a frame surface, and Draw over it. The plug-in is the library itself,
// over the stand-in's surfaces; this executable exports the host's two callbacks.
// Each input is decoded twice, over a stack painted differently, and once more as read
// in pieces: a result that differs (memory read that was never written, a piece read
// otherwise than the whole) is a finding, and so is a decoding that takes longer than
// its picture's size accounts for.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <chrono>

#include "frame_surface.h"
#include "picture.h"
#include "picture_bytes.h"
#include "pixelate.h"

namespace {

namespace tools = pixelate::tools;

// Pictures larger than this on a side are fitted into a smaller window, as with the
// preview's --size, so that a run stays short.
constexpr int32_t maxWindowSide = 256;

int32_t windowWidth = 0;
int32_t windowHeight = 0;
HDC frameDC = nullptr;

void check(bool condition) {
    if (!condition) std::abort();
}

// A picture within the limits, or a reason and no pixels.
void checkDecoded(const tools::DecodedPicture &decoded) {
    const tools::Picture &picture = decoded.picture;
    if (!decoded.status.ok()) {
        check(picture.pixels.empty());
        return;
    }
    check(picture.width >= 1 && picture.width <= tools::maxPictureFileSide);
    check(picture.height >= 1 && picture.height <= tools::maxPictureFileSide);
    check(int64_t{picture.width} * picture.height <= tools::maxPicturePixels);
    check(picture.pixels.size() == size_t(picture.width) * size_t(picture.height));
}

// The window a host shows the picture in: its own size, or within maxWindowSide with
// its aspect kept.
void windowFor(const tools::Picture &picture, int32_t &width, int32_t &height) {
    width = picture.width;
    height = picture.height;
    const int32_t longer = width > height ? width : height;
    if (longer <= maxWindowSide) return;
    width = int32_t(int64_t{width} * maxWindowSide / longer);
    height = int32_t(int64_t{height} * maxWindowSide / longer);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

// Leaves the stack below the caller holding the byte.
[[gnu::noinline]] void paintStack(uint8_t byte) {
    volatile uint8_t area[256 * 1024];
    for (volatile uint8_t &b : area) b = byte;
}

// The decoding, timed: one of more than a second, and a second more per Mi pixels its
// header gives, is a finding. The decoders' work should follow the picture's size,
// never the file's tricks (a JPEG's empty scans); a picture of 32 Mi pixels takes a
// few seconds here, under the sanitizers.
tools::DecodedPicture decodeTimed(const std::vector<uint8_t> &file) {
    const tools::PictureHeader header = tools::readPictureHeader(file, "the picture");
    const double allowed = 1.0 + double(int64_t{header.width} * header.height) / double(1 << 20);
    const auto start = std::chrono::steady_clock::now();
    tools::DecodedPicture decoded = tools::decodePicture(file, "the picture");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > allowed) {
        std::fprintf(stderr, "decoding took %.2f s, more than the %.2f s of its %dx%d\n", seconds, allowed,
                     int(header.width), int(header.height));
        std::abort();
    }
    return decoded;
}

void checkSame(const tools::DecodedPicture &first, const tools::DecodedPicture &second, const char *what) {
    if (tools::statusText(first.status) == tools::statusText(second.status) &&
        first.picture.width == second.picture.width && first.picture.height == second.picture.height &&
        first.picture.pixels == second.picture.pixels)
        return;
    std::fprintf(stderr, "%s: '%s' then '%s'\n", what, tools::statusText(first.status).c_str(),
                 tools::statusText(second.status).c_str());
    std::abort();
}

void send(const char *command) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", command);
    check(Message(text) == 1);
}

}  // namespace

extern "C" __declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

// Declared as the plug-in calls it (PixelateGetSrcDCFn).
extern "C" __declspec(dllexport) void *PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

// The valid seeds decode: a refusal of a valid picture is a finding as a crash is.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::ifstream list(FUZZ_VALID_PICTURES);
    check(bool(list));
    for (std::string name; std::getline(list, name);) {
        if (name.empty() || name[0] == '#') continue;
        std::ifstream in(std::string(FUZZ_PICTURES) + "/" + name, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const tools::DecodedPicture decoded = tools::decodePicture(file, "valid seed '" + name + "'");
        if (decoded.status.ok()) continue;
        std::fprintf(stderr, "%s\n", tools::statusText(decoded.status).c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    paintStack(0x00);
    const tools::DecodedPicture decoded = decodeTimed(file);
    checkDecoded(decoded);
    paintStack(0xA5);
    checkSame(decoded, decodeTimed(file), "decoded twice");
    // In pieces of a size the input picks, as the preview reads a file.
    tools::PictureBytes pieces(size);
    const size_t piece = 1 + (size > 0 ? data[size - 1] : 0);
    for (size_t at = 0; at < size; at += piece) pieces.add(data + at, std::min(piece, size - at));
    const std::vector<uint8_t> kept = pieces.finish();
    if (kept != file) checkSame(decoded, decodeTimed(kept), "read in pieces");
    if (!decoded.status.ok()) return 0;

    int32_t width = 0;
    int32_t height = 0;
    windowFor(decoded.picture, width, height);
    const tools::Picture window = width == decoded.picture.width && height == decoded.picture.height
                                      ? decoded.picture
                                      : tools::fitPicture(decoded.picture, width, height);
    check(window.pixels.size() == size_t(width) * size_t(height));

    tools::FrameSurface surface(width, height);
    check(surface.valid());
    surface.paint(window.pixels);
    windowWidth = width;
    windowHeight = height;
    frameDC = surface.dc();
    check(Initialize() == 1);

    // A frame at a block size the file picks; then one at block size 1, which is the picture.
    char command[32];
    std::snprintf(command, sizeof command, "draw/%d", int(1 + size % 9));
    send(command);
    Draw();
    surface.paint(window.pixels);
    send("draw/1");
    check(Draw() != 0);
    check(std::memcmp(surface.pixels(), window.pixels.data(), window.pixels.size() * sizeof(uint32_t)) == 0);

    frameDC = nullptr;
    return 0;
}
