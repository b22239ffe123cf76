// For the window hosts' tests (tests/cross/window_host.sh, sdl_host.sh):
//   frame_files picture FILE.bmp W H   writes a W x H picture with a different colour at
//                                      every pixel, as a 24-bit BMP
//   frame_files same A B               exits 0 when the two pictures (BMP or PNG) have the
//                                      same size and colours; else says where they differ
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

int writePicture(const char *file, int width, int height) {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<unsigned char>(x * 7 + y));
            rgb.push_back(static_cast<unsigned char>(y * 11 + (x >> 3)));
            rgb.push_back(static_cast<unsigned char>((x * y) ^ (x << 4)));
        }
    return stbi_write_bmp(file, width, height, 3, rgb.data()) != 0 ? 0 : 1;
}

int comparePictures(const char *first, const char *second) {
    int width[2] = {}, height[2] = {}, channels = 0;
    unsigned char *pixels[2] = {stbi_load(first, &width[0], &height[0], &channels, 3),
                                stbi_load(second, &width[1], &height[1], &channels, 3)};
    int status = 0;
    if (pixels[0] == nullptr || pixels[1] == nullptr) {
        std::printf("cannot read %s\n", pixels[0] == nullptr ? first : second);
        status = 1;
    } else if (width[0] != width[1] || height[0] != height[1]) {
        std::printf("%s is %dx%d, %s %dx%d\n", first, width[0], height[0], second, width[1], height[1]);
        status = 1;
    } else {
        for (int i = 0; i < width[0] * height[0] && status == 0; ++i) {
            const unsigned char *a = pixels[0] + 3 * i, *b = pixels[1] + 3 * i;
            if (std::memcmp(a, b, 3) != 0) {
                std::printf("%s and %s differ first at (%d, %d): #%02x%02x%02x and #%02x%02x%02x\n", first, second,
                            i % width[0], i / width[0], a[0], a[1], a[2], b[0], b[1], b[2]);
                status = 1;
            }
        }
    }
    stbi_image_free(pixels[0]);
    stbi_image_free(pixels[1]);
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "picture") == 0) {
        const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
        if (width > 0 && height > 0 && width <= 4096 && height <= 4096) return writePicture(argv[2], width, height);
    }
    if (argc == 4 && std::strcmp(argv[1], "same") == 0) return comparePictures(argv[2], argv[3]);
    std::fprintf(stderr, "usage: frame_files picture FILE.bmp W H | frame_files same A B\n");
    return 2;
}
