// Output files that appear whole or not at all: each is written to a temporary
// file in its own folder and renamed into place once complete.
#ifndef PIXELATE_PREVIEW_OUTPUT_FILES_H
#define PIXELATE_PREVIEW_OUTPUT_FILES_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace preview {

class PendingFile {
public:
    // Creates the temporary file at once, so an unwritable path fails before any
    // work is done. Throws RunFailure naming the path and the reason.
    explicit PendingFile(std::filesystem::path finalPath);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    void write(const std::vector<uint8_t> &bytes);
    // Writes at the end of what the earlier calls wrote; the file stays open until commit.
    void append(const uint8_t *bytes, size_t size);
    // Replaces bytes that append() wrote, from offset on.
    void overwrite(uint64_t offset, const uint8_t *bytes, size_t size);
    // Renames the temporary file to the final name, replacing any file there.
    void commit();
    const std::filesystem::path &path() const { return final_; }

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    std::FILE *stream_ = nullptr;  // open for append
    bool committed_ = false;
};

// --frames DIR: frame-0001.png and on, all renamed into place together.
class FrameFiles {
public:
    // Creates the folder if it is missing; throws RunFailure if it cannot.
    explicit FrameFiles(std::filesystem::path folder);
    // Unless committed: removes the frames, and the folder if this run made it.
    ~FrameFiles();
    FrameFiles(const FrameFiles &) = delete;
    FrameFiles &operator=(const FrameFiles &) = delete;
    void add(const std::vector<uint8_t> &png);
    // Renames the frames into place, then removes the frame files beyond this run's
    // count that an earlier, longer run left; no other file is touched.
    void commit();
    const std::filesystem::path &folder() const { return folder_; }

private:
    std::filesystem::path folder_;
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
