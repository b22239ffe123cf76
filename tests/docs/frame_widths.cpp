// For example_matches_preview.sh: "picture FILE" writes minimal-host's 64 x 48 picture
// as a PNG; "widths FILE..." prints, per PNG frame, the width of the run of equal
// pixels that starts its top row (the first block's width).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// minimal-host's pictureAt, as red, green and blue bytes.
std::vector<unsigned char> examplePicture() {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            rgb.push_back(static_cast<unsigned char>(x * 4));
            rgb.push_back(static_cast<unsigned char>(y * 5));
            rgb.push_back(static_cast<unsigned char>((x * y) & 0xff));
        }
    return rgb;
}

int firstBlockWidth(const char *file) {
    int width = 0, height = 0, channels = 0;
    unsigned char *pixels = stbi_load(file, &width, &height, &channels, 3);
    if (pixels == nullptr || height < 1) return -1;
    int run = 1;
    while (run < width && std::memcmp(pixels + 3 * run, pixels, 3) == 0) ++run;
    stbi_image_free(pixels);
    return run;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "picture") == 0) {
        const std::vector<unsigned char> rgb = examplePicture();
        return stbi_write_png(argv[2], kWidth, kHeight, 3, rgb.data(), kWidth * 3) != 0 ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "widths") == 0) {
        for (int i = 2; i < argc; ++i) {
            const int width = firstBlockWidth(argv[i]);
            if (width < 0) {
                std::fprintf(stderr, "frame_widths: cannot read %s\n", argv[i]);
                return 1;
            }
            std::printf("%d\n", width);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: frame_widths picture FILE | frame_widths widths FILE...\n");
    return 2;
}
