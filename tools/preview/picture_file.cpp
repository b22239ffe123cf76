#include "picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "errors.h"

namespace preview {

namespace {

// The file's bytes, up to the decoders' limit: a regular file larger than that is
// refused unread, anything else (a pipe, a device) read no further than a byte past it.
std::vector<uint8_t> readFile(const std::string &path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw RunFailure("cannot read picture '" + path + "': it is a folder");
    const std::string subject = "picture '" + path + "'";
    const auto tooLarge = [&subject] {
        return RunFailure(pixelate::tools::statusText(pixelate::tools::pictureFileTooLarge(subject)));
    };
    if (std::filesystem::is_regular_file(status) &&
        std::filesystem::file_size(path, error) > pixelate::tools::maxPictureFileBytes && !error)
        throw tooLarge();
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw RunFailure("cannot read picture '" + path + "': " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while (bytes.size() <= pixelate::tools::maxPictureFileBytes &&
           (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw RunFailure("cannot read picture '" + path + "': read error");
    if (bytes.size() > pixelate::tools::maxPictureFileBytes) throw tooLarge();
    return bytes;
}

}  // namespace

Picture loadPicture(const std::string &path, bool windowGiven) {
    const std::vector<uint8_t> file = readFile(path);
    const std::string subject = "picture '" + path + "'";
    const pixelate::tools::PictureHeader header = pixelate::tools::readPictureHeader(file, subject);
    if (!header.status.ok()) throw RunFailure(pixelate::tools::statusText(header.status));
    if (!windowGiven && (header.width > maxPictureSide || header.height > maxPictureSide)) {
        int32_t width = 0;
        int32_t height = 0;
        pixelate::tools::windowForPicture(header.width, header.height, width, height);
        const std::string side = std::to_string(maxPictureSide);
        throw RunFailure(subject + " is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                         ": a window is at most " + side + "x" + side + "; pass --size WxH of " + side +
                         " or less on each side to show it scaled (--size " + std::to_string(width) + "x" +
                         std::to_string(height) + " keeps its shape)");
    }
    pixelate::tools::DecodedPicture decoded = pixelate::tools::decodePicture(file, subject);
    if (!decoded.status.ok()) throw RunFailure(pixelate::tools::statusText(decoded.status));
    return std::move(decoded.picture);
}

}  // namespace preview
