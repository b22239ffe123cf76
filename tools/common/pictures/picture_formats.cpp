// The format table's questions.
#include <cstring>

#include "decoders.h"
#include "picture_formats.h"

namespace pixelate::tools {

namespace {

// Whether the file starts with the signature, or is a beginning of it.
bool startsLike(const std::vector<uint8_t> &file, const char *signature, size_t length) {
    // Only as many bytes as the file holds are compared, so the start of a signature in a file cut
    // short still matches; an empty file matches nothing.
    const size_t compared = file.size() < length ? file.size() : length;
    return compared > 0 && std::memcmp(file.data(), signature, compared) == 0;
}

// As the JPEG decoder takes it: fill bytes, then the start-of-image marker.
bool startsLikeJpeg(const std::vector<uint8_t> &file) {
    size_t at = 0;
    while (at < file.size() && file[at] == 0xFF) ++at;
    // FF FF D8 matches; a file of only FF bytes reads as a JPEG cut short; FF 00 matches nothing.
    return at > 0 && (at == file.size() || file[at] == 0xD8);
}

}  // namespace

PictureFormat pictureFormatOf(const std::vector<uint8_t> &file) {
    for (const PictureFormatRow &row : pictureFormats) {
        // A row without a signature is skipped here; TGA is tried only after every signature has
        // failed, since its test takes files the others would.
        if (row.signature == nullptr) continue;
        if (row.format == PictureFormat::jpeg ? startsLikeJpeg(file)
                                              : startsLike(file, row.signature, row.signatureLength))
            return row.format;
    }
    return isTga(file) ? PictureFormat::tga : PictureFormat::unknown;
}

const char *pictureFormatName(PictureFormat format) {
    const PictureFormatRow *row = pictureFormatRow(format);
    // unknown has no row in the table.
    return row != nullptr ? row->name : "unknown";
}

std::string pictureFormatList() {
    std::string list;
    const size_t count = sizeof pictureFormats / sizeof pictureFormats[0];
    for (size_t i = 0; i < count; ++i)
        list += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + pictureFormats[i].name;
    return list;
}

std::string pictureFileTypes() {
    std::string types;
    for (const PictureFormatRow &row : pictureFormats) types += std::string(types.empty() ? "" : ",") + row.fileType;
    return types;
}

}  // namespace pixelate::tools
