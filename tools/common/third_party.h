// The image libraries behind plain functions: stb_image reads pictures,
// stb_image_write writes PNG, stb_easy_font shapes label text. Their code builds
// in one file of its own, without our warning flags.
#ifndef PIXELATE_TOOLS_THIRD_PARTY_H
#define PIXELATE_TOOLS_THIRD_PARTY_H

#include <cstdint>
#include <string>
#include <vector>

namespace pixelate::tools {

// Whether the decoders can be given the file at all: false, with a reason, for the
// faults they do not guard against themselves. The two functions below check it too.
bool decodersCanRead(const std::vector<uint8_t> &file, std::string &reason);

// Reads only the header of a PNG, JPEG, BMP, TGA or GIF file; false if it is none of
// them, with the short reason of the decoder its signature names (empty if it gave none).
bool readPictureSize(const std::vector<uint8_t> &file, int &width, int &height, std::string *reason = nullptr);

// Decodes a whole picture (a GIF's first frame) to 8-bit RGBA rows, top row first.
// On failure returns false with the decoder's short reason (empty if it gave none), or
// a sentence for a limit held here.
bool decodeRgba(const std::vector<uint8_t> &file, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &reason);

// PNG file of 8-bit RGB rows, top row first. Deterministic: the same pixels give the same bytes.
std::vector<uint8_t> encodePng(const uint8_t *rgb, int width, int height);

// A filled rectangle of a glyph, right and bottom edges exclusive.
struct GlyphBox {
    int left;
    int top;
    int right;
    int bottom;
};
// The rectangles that draw text in a small bitmap font with its top-left at (x, y).
std::vector<GlyphBox> shapeText(const std::string &text, int x, int y);
// The width of text in that font.
int textWidth(const std::string &text);

}  // namespace pixelate::tools

#endif
