// The stb libraries, compiled here once. SIMD is off so that the x86 and x86-64
// builds decode JPEG to the same pixels.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <stb_easy_font.h>

#include <climits>

#include "third_party.h"

namespace pixelate::tools {

bool readPictureSize(const std::vector<uint8_t> &file, int &width, int &height) {
    // The stb decoders take the length as an int, so an empty file or one past INT_MAX bytes is
    // refused before reaching them.
    if (file.empty() || file.size() > size_t(INT_MAX)) return false;
    int channels = 0;
    return stbi_info_from_memory(file.data(), int(file.size()), &width, &height, &channels) != 0;
}

bool decodeRgba(const std::vector<uint8_t> &file, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &reason) {
    if (file.empty() || file.size() > size_t(INT_MAX)) {
        reason = "empty or too long";
        return false;
    }
    int channels = 0;
    // Asking for 4 channels makes stb convert every format to RGBA; channels receives the file's
    // own count and is not used.
    stbi_uc *pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        reason = stbi_failure_reason();
        return false;
    }
    // The pixels are copied out and stb's buffer is freed, so rgba owns the result. On failure,
    // rgba is left as it was.
    rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

namespace {

// stb_image_write calls this with each chunk of the file; context is the vector the bytes are
// appended to.
void appendBytes(void *context, void *data, int size) {
    auto *out = static_cast<std::vector<uint8_t> *>(context);
    const auto *bytes = static_cast<const uint8_t *>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t *rgb, int width, int height) {
    std::vector<uint8_t> out;
    // The stride is width * 3 bytes, for 3 components per pixel. A zero return from stb is turned
    // into an empty vector.
    if (stbi_write_png_to_func(appendBytes, &out, width, height, 3, rgb, width * 3) == 0) out.clear();
    return out;
}

std::vector<GlyphBox> shapeText(const std::string &text, int x, int y) {
    // Each quad is four vertices of 16 bytes: x, y, z as floats, then a colour.
    struct Vertex {
        float x, y, z;
        unsigned char colour[4];
    };
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    // This allows 80 vertices per character, terminator included. For example, "abc" gives 4 * 80
    // = 320 vertices, or 5120 bytes, and that byte count is passed as the limit.
    std::vector<Vertex> vertices(buffer.size() * 80);
    // The return value is the number of quads written, and each quad takes four vertices.
    const int quads = stb_easy_font_print(float(x), float(y), buffer.data(), nullptr, vertices.data(),
                                          int(vertices.size() * sizeof(Vertex)));
    std::vector<GlyphBox> boxes;
    for (int q = 0; q < quads; ++q) {
        const Vertex *v = &vertices[size_t(q) * 4];
        // Vertices go round the quad: 0 is top-left, 2 is bottom-right.
        boxes.push_back(GlyphBox{int(v[0].x), int(v[0].y), int(v[2].x), int(v[2].y)});
    }
    return boxes;
}

int textWidth(const std::string &text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    // The terminator is appended because stb_easy_font reads a C string.
    return stb_easy_font_width(buffer.data());
}

}  // namespace pixelate::tools
