// Output files that appear whole or not at all: each is written to a temporary
// file in its own folder and put into place once complete. On Linux the temporary
// has no name (O_TMPFILE) until it is linked in at the end, so a run killed outright
// leaves nothing behind. Where the folder's file system or the platform has no such
// files, it is a hidden file named for this program and its process; a run removes
// such files of processes that are gone from each folder it writes into.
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
    // work is done. Throws RunFailure naming the path and the reason. The temporary
    // is made in the final path's folder, or in stagingFolder (on the same file
    // system) while that folder does not exist yet; label names it there.
    explicit PendingFile(std::filesystem::path finalPath, const std::filesystem::path &stagingFolder = {},
                         const std::string &label = {});
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    void write(const std::vector<uint8_t> &bytes);
    // Writes at the end of what the earlier calls wrote; the file stays open until commit.
    void append(const uint8_t *bytes, size_t size);
    // Replaces bytes that append() wrote, from offset on.
    void overwrite(uint64_t offset, const uint8_t *bytes, size_t size);
    // Puts the temporary file in place under the final name, replacing any file there.
    void commit();
    const std::filesystem::path &path() const { return final_; }

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;  // the named temporary, where there is no unnamed one
    int unnamed_ = -1;                 // the unnamed temporary's descriptor
    std::FILE *stream_ = nullptr;      // the named temporary, open for append
    bool committed_ = false;
};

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
