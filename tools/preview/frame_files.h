// What --frames writes: frame-0001.png and on in one folder, put in place together, each
// frame encoded on a thread of its own while the next is drawn; and the check that no two
// outputs of a run are one file.
#ifndef PIXELATE_PREVIEW_FRAME_FILES_H
#define PIXELATE_PREVIEW_FRAME_FILES_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pending_file.h"

namespace preview {

// --frames DIR: frame-0001.png and on, all renamed into place together.
class FrameFiles {
public:
    // A missing folder is made only when the frames are put in place; until then they
    // are written in the nearest folder above it that exists. Throws RunFailure if
    // that folder cannot be written.
    explicit FrameFiles(std::filesystem::path folder);
    // Unless committed: removes the frames, and the folder if this run made it.
    ~FrameFiles();
    FrameFiles(const FrameFiles &) = delete;
    FrameFiles &operator=(const FrameFiles &) = delete;
    // The next frame, width x height pixels of 0x00RRGGBB: encoded as a PNG and written on
    // a thread of its own while the next frame is drawn, one frame in flight. Throws
    // RunFailure for an earlier frame that could not be encoded or written.
    void add(const uint32_t *pixels, int32_t width, int32_t height);
    // Waits until the last frame is written. Throws RunFailure as add does.
    void finish();
    // Once the last frame is written, renames the frames into place, then removes the frame
    // files beyond this run's count that an earlier, longer run left; no other file is touched.
    void commit();
    const std::filesystem::path &folder() const { return folder_; }

private:
    struct Encoder;
    void write(const std::vector<uint8_t> &png);
    void stopEncoder();

    std::unique_ptr<Encoder> encoder_;
    std::filesystem::path folder_;
    std::filesystem::path staging_;  // where the frames are written while folder_ is missing
    std::vector<std::unique_ptr<PendingFile>> files_;
    bool madeFolder_ = false;
    bool committed_ = false;
};

// Two outputs on one path, after resolving folders and links, or an output that is
// one of --frames' files: a UsageError. Empty paths are outputs turned off.
void checkOutputsApart(const std::string &animation, const std::string &sheet, const std::string &framesFolder);

// PNG bytes of a frame of 0x00RRGGBB pixels.
std::vector<uint8_t> framePng(const uint32_t *pixels, int32_t width, int32_t height);

}  // namespace preview

#endif
