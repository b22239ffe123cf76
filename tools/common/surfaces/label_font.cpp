// stb_easy_font, compiled here once, behind the functions of label_font.h.
#include <stb_easy_font.h>

#include "label_font.h"

namespace pixelate::tools {

std::vector<GlyphBox> shapeText(const std::string &text, int x, int y) {
    // Each quad is four vertices of 16 bytes: x, y, z as floats, then a colour.
    struct Vertex {
        float x, y, z;
        unsigned char colour[4];
    };
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    std::vector<Vertex> vertices(buffer.size() * 80);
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
    return stb_easy_font_width(buffer.data());
}

}  // namespace pixelate::tools
