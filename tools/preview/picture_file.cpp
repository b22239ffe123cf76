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

std::vector<uint8_t> readFile(const std::string &path) {
    if (std::filesystem::is_directory(path)) throw RunFailure("cannot read picture '" + path + "': it is a folder");
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw RunFailure("cannot read picture '" + path + "': " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw RunFailure("cannot read picture '" + path + "': read error");
    return bytes;
}

}  // namespace

Picture loadPicture(const std::string &path) {
    pixelate::tools::DecodedPicture decoded = pixelate::tools::decodePicture(readFile(path), "picture '" + path + "'");
    if (!decoded.problem.empty()) throw RunFailure(decoded.problem);
    return std::move(decoded.picture);
}

}  // namespace preview
