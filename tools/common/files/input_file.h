// A file a tool reads: a settings file, a command file, a picture. What is not a
// regular file (a folder, a pipe, a device) is named by its kind, and refused where
// a regular file is asked for; a pipe with no writer never holds the open up then.
#ifndef PIXELATE_TOOLS_INPUT_FILE_H
#define PIXELATE_TOOLS_INPUT_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pixelate::tools {

class InputFile {
public:
    // Opens path for reading. regularOnly refuses anything but a regular file; otherwise
    // pipes and devices are opened too (and may wait for a writer). Folders are refused.
    InputFile(const std::string &path, bool regularOnly);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::FILE *file() const { return file_; }  // null when it cannot be read
    const std::string &problem() const { return problem_; }  // why not, as "it is a folder"
    bool regular() const { return regular_; }
    uint64_t size() const { return size_; }  // a regular file's size when opened; 0 for others

    // The bytes up to the end, or limit + 1 of them when there are more (so a caller
    // sees it is past the limit); false, with a problem, on a read error. A regular
    // file's bytes are read into one allocation of its size.
    bool readAll(std::vector<uint8_t> &bytes, uint64_t limit);

    // Moves count bytes on without reading them; false if it cannot (then read them).
    bool skip(uint64_t count);

private:
    std::FILE *file_ = nullptr;
    std::string problem_;
    bool regular_ = false;
    uint64_t size_ = 0;
};

// "64 MiB", "2 GiB", "512 KiB": a limit in the unit that makes it whole.
std::string bytesText(uint64_t bytes);

}  // namespace pixelate::tools

#endif
