/*
 * Reads a picture file within byte limits and decodes it to a Picture. readFile feeds the file in
 * 1 MiB pieces to a PictureBytes, which keeps only the data the decoders need and lets a regular
 * file's unneeded parts be skipped. It stops once the bytes read or the bytes held pass their
 * limits. loadPicture then reads the header first, so an oversized picture without --size is
 * refused with a suggested window before any decoding.
 */
#include "picture_file.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "errors.h"
#include "input_file.h"
#include "picture_bytes.h"

namespace preview {

namespace {

// The bytes the decoders need, read in pieces: a regular file is sized first and one
// past the decoders' limit refused unread; a pipe or a device is read no further than
// maxStreamedPictureBytes. What is kept is held to maxPictureDataBytes.
std::vector<uint8_t> readFile(const std::string &path) {
    namespace tools = pixelate::tools;
    const std::string subject = "picture '" + path + "'";
    tools::InputFile input(path, false);
    if (input.file() == nullptr) throw RunFailure("cannot read " + subject + ": " + input.problem());
    // A regular file is held to maxPictureFileBytes, anything else to maxStreamedPictureBytes.
    const uint64_t limit = input.regular() ? tools::maxPictureFileBytes : tools::maxStreamedPictureBytes;
    // Builds the error rather than throwing it, so the checks before and after the loop give the
    // same message.
    const auto tooLarge = [&] {
        if (input.regular()) return RunFailure(tools::statusText(tools::pictureFileTooLarge(subject)));
        return RunFailure("cannot read " + subject + ": it is not a regular file and gives more than " +
                          tools::bytesText(limit));
    };
    // A file whose size is already past the limit is refused before a byte is read.
    if (input.size() > limit) throw tooLarge();
    tools::PictureBytes bytes(input.size());
    std::vector<uint8_t> piece(size_t{1} << 20);
    uint64_t read = 0;
    size_t got = 0;
    // Reading stops once either count passes its limit, at most one piece past it; the checks
    // after the loop then say which limit was passed.
    while (read <= limit && bytes.held() <= tools::maxPictureDataBytes) {
        // A regular file's chunks that no decoder reads are passed over, not read, up to its end.
        const uint64_t skipped = input.regular() && read < input.size() ? std::min(bytes.droppable(), input.size() - read) : 0;
        // When skip fails, the loop falls through and reads the next piece instead.
        if (skipped > 0 && input.skip(skipped)) {
            read += skipped;
            // Both counts move by the skipped bytes, so read stays the position in the file.
            bytes.skip(skipped);
            continue;
        }
        if ((got = std::fread(piece.data(), 1, piece.size(), input.file())) == 0) break;
        read += got;
        bytes.add(piece.data(), got);
    }
    // Checked first, so that a failed read is never reported as a size problem or returned as a
    // picture.
    if (std::ferror(input.file()) != 0) throw RunFailure("cannot read " + subject + ": read error");
    if (read > limit) throw tooLarge();
    if (bytes.held() > tools::maxPictureDataBytes)
        throw RunFailure("cannot read " + subject + ": the picture data in it is larger than " +
                         tools::bytesText(tools::maxPictureDataBytes));
    return bytes.finish();
}

}  // namespace

Picture loadPicture(const std::string &path, bool windowGiven) {
    const std::vector<uint8_t> file = readFile(path);
    const std::string subject = "picture '" + path + "'";
    const pixelate::tools::PictureHeader header = pixelate::tools::readPictureHeader(file, subject);
    if (!header.status.ok()) throw RunFailure(pixelate::tools::statusText(header.status));
    // With --size the picture is shown scaled, so a side past maxPictureSide is refused only
    // without it.
    if (!windowGiven && (header.width > maxPictureSide || header.height > maxPictureSide)) {
        int32_t width = 0;
        int32_t height = 0;
        // Gives the window size suggested in the message, the one the message says keeps the
        // picture's shape.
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
