// The small bitmap font of the contact sheet's labels (stb_easy_font) behind plain
// functions. Its code builds in a file of its own, without our warning flags.
#ifndef PIXELATE_TOOLS_LABEL_FONT_H
#define PIXELATE_TOOLS_LABEL_FONT_H

#include <string>
#include <vector>

namespace pixelate::tools {

// A filled rectangle of a glyph, right and bottom edges exclusive.
struct GlyphBox {
    int left;
    int top;
    int right;
    int bottom;
};
// The rectangles that draw text in the font with its top-left at (x, y).
std::vector<GlyphBox> shapeText(const std::string &text, int x, int y);
// The width of text in that font.
int textWidth(const std::string &text);

}  // namespace pixelate::tools

#endif
