// Output files that appear whole or not at all: each is written to a temporary
// file in its own folder and put into place once complete. On Linux the temporary
// has no name (O_TMPFILE) until it is linked in at the end, so a run killed outright
// leaves nothing behind. Where the folder's file system or the platform has no such
// files, it is a hidden file named for this program and its process; a run removes
// such files of processes that are gone from each folder it writes into.
#ifndef PIXELATE_PREVIEW_PENDING_FILE_H
#define PIXELATE_PREVIEW_PENDING_FILE_H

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

// Ends the run: the path cannot be written, for the reason given (a RunFailure).
[[noreturn]] void failWrite(const std::filesystem::path &path, const std::string &reason);

}  // namespace preview

#endif
