// The picture decoders (stb_image) behind plain functions. Their code builds in one
// file of its own, without our warning flags.
#ifndef PIXELATE_TOOLS_DECODERS_H
#define PIXELATE_TOOLS_DECODERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace pixelate::tools {

// Why a file of more than maxPictureFileBytes is not given to the decoders.
constexpr const char *fileTooLargeReason = "the file is larger than 2 GiB";

// Why a JPEG of more than maxJpegScans scans is not given to the decoders.
constexpr const char *jpegScansReason = "the JPEG has more than 256 scans: the decoder reads at most 256";

// Why a JPEG whose scans go over more than maxJpegScanWork coefficients is not given to them.
constexpr const char *jpegScanWorkReason =
    "the JPEG's scans go over more than 1 Gi coefficients in all (each scan every block it covers): "
    "the decoder goes over at most 1 Gi";

// Whether the decoders can be given the file at all: false, with a reason, for the
// faults they do not guard against themselves. The two functions below check it too.
bool decodersCanRead(const std::vector<uint8_t> &file, std::string &reason);

// Reads only the header of a file of a format in picture_formats.h; false if it is none
// of them, with the short reason of the decoder its signature names (empty if it gave none).
bool readPictureSize(const std::vector<uint8_t> &file, int &width, int &height, std::string *reason = nullptr);

// Whether the TGA decoder takes the file for a TGA (a TGA has no signature).
bool isTga(const std::vector<uint8_t> &file);

// Decodes a whole picture (a GIF's first frame) to 8-bit RGBA rows, top row first.
// On failure returns false with the decoder's short reason (empty if it gave none), or
// a sentence for a limit held here.
bool decodeRgba(const std::vector<uint8_t> &file, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &reason);

}  // namespace pixelate::tools

#endif
