/*
 * Reads a picture file whole into memory, decodes it through decodePictureFile and turns each
 * PictureFault into a RunFailure that names the path. Every failure, from opening and reading to
 * decoding, ends the run this way; a successful load hands the decoded Picture on unchanged.
 */
#include "picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "errors.h"

namespace preview {

namespace {

std::vector<uint8_t> readFile(const std::string &path) {
    // Checked before opening, so that a folder gets its own message rather than an open or read
    // error.
    if (std::filesystem::is_directory(path)) throw RunFailure("cannot read picture '" + path + "': it is a folder");
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw RunFailure("cannot read picture '" + path + "': " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // fread gives 0 both at the end and on an error; ferror tells them apart, and it must be asked
    // before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw RunFailure("cannot read picture '" + path + "': read error");
    return bytes;
}

}  // namespace

Picture loadPicture(const std::string &path) {
    DecodedPicture decoded = decodePictureFile(readFile(path));
    switch (decoded.fault) {
        case PictureFault::none: break;
        case PictureFault::notAPicture:
            throw RunFailure("cannot read picture '" + path + "': not a PNG, JPEG, BMP, TGA or GIF file");
        case PictureFault::tooLarge:
            // The size given is the header's, since nothing was decoded: a 5000x300 header gives
            // "is 5000x300: the largest is 4096x4096".
            throw RunFailure("picture '" + path + "' is " + std::to_string(decoded.headerWidth) + "x" +
                             std::to_string(decoded.headerHeight) + ": the largest is " +
                             std::to_string(maxPictureSide) + "x" + std::to_string(maxPictureSide));
        case PictureFault::undecodable:
            throw RunFailure("cannot decode picture '" + path + "': " + decoded.reason);
    }
    return std::move(decoded.picture);
}

}  // namespace preview
