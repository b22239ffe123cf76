// The picture formats the kit reads, in one table: how a file is told to be one, its
// name in messages and help, and the file types a file picker offers. Adding a format
// touches this table and its decoder.
#ifndef PIXELATE_TOOLS_PICTURE_FORMATS_H
#define PIXELATE_TOOLS_PICTURE_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixelate::tools {

enum class PictureFormat { png, jpeg, bmp, gif, tga, unknown };

struct PictureFormatRow {
    PictureFormat format;
    const char *name;       // as messages and help name it: "PNG"
    const char *fileType;   // for a file picker: a media type, or an extension where browsers know none
    const char *signature;  // the bytes a file starts with; null for a format told apart by its decoder
    size_t signatureLength;
};

// In the order messages list them; a format without a signature comes last, as its
// decoder's test takes files the others would.
constexpr PictureFormatRow pictureFormats[] = {
    {PictureFormat::png, "PNG", "image/png", "\x89PNG\r\n\x1a\n", 8},
    {PictureFormat::jpeg, "JPEG", "image/jpeg", "\xFF", 1},  // fill bytes, then the start marker: see below
    {PictureFormat::bmp, "BMP", "image/bmp", "BM", 2},
    {PictureFormat::gif, "GIF", "image/gif", "GIF8", 4},
    {PictureFormat::tga, "TGA", ".tga", nullptr, 0},
};

// The table's row of a format; null for unknown.
constexpr const PictureFormatRow *pictureFormatRow(PictureFormat format) {
    for (const PictureFormatRow &row : pictureFormats)
        if (row.format == format) return &row;
    return nullptr;
}

// The format a file is, as the decoders would take it: a file that starts with a
// signature, or with a beginning of one (a file cut short), is that format; a JPEG starts
// with fill bytes and then its start marker (or nothing more); a TGA is what its decoder
// takes for one. unknown for any other file.
PictureFormat pictureFormatOf(const std::vector<uint8_t> &file);

// The format's name ("PNG"); "unknown" for unknown.
const char *pictureFormatName(PictureFormat format);

// The names of all formats for a sentence: "PNG, JPEG, BMP, GIF or TGA".
std::string pictureFormatList();

// The file types a file picker offers, comma-separated ("image/png,...,.tga").
std::string pictureFileTypes();

}  // namespace pixelate::tools

#endif
