#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pixelate::tools {

namespace {

#ifdef _WIN32
using FileStat = struct _stati64;
int openForReading(const std::string &path, bool) { return _open(path.c_str(), _O_RDONLY | _O_BINARY); }
int statOpen(int descriptor, FileStat &stat) { return _fstati64(descriptor, &stat); }
#else
using FileStat = struct stat;
// Without O_NONBLOCK a FIFO's open waits for a writer, which may never come.
int openForReading(const std::string &path, bool noWait) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0));
}
int statOpen(int descriptor, FileStat &stat) { return fstat(descriptor, &stat); }
#endif

// What a file that is not a regular one is, for a reason such as "it is a pipe".
const char *kindOf(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFCHR: return "a device";
#ifdef S_IFIFO
        case S_IFIFO: return "a pipe";
#endif
#ifdef S_IFBLK
        case S_IFBLK: return "a device";
#endif
#ifdef S_IFSOCK
        case S_IFSOCK: return "a socket";
#endif
        default: return nullptr;
    }
}

}  // namespace

InputFile::InputFile(const std::string &path, bool regularOnly) {
    const int descriptor = openForReading(path, regularOnly);
    if (descriptor < 0) {
        // Windows opens no folder; the kind is what the user needs to read.
        struct stat named {};
        problem_ = errno == EACCES && stat(path.c_str(), &named) == 0 && (named.st_mode & S_IFMT) == S_IFDIR
                       ? "it is a folder"
                       : std::strerror(errno);
        return;
    }
    FileStat opened{};
    if (statOpen(descriptor, opened) != 0) {
        problem_ = std::strerror(errno);
        close(descriptor);
        return;
    }
    regular_ = (opened.st_mode & S_IFMT) == S_IFREG;
    const bool folder = (opened.st_mode & S_IFMT) == S_IFDIR;
    if (folder || (regularOnly && !regular_)) {
        const char *kind = kindOf(unsigned(opened.st_mode));
        problem_ = folder ? "it is a folder"
                   : kind != nullptr ? std::string("it is ") + kind + ", not a regular file"
                                     : "it is not a regular file";
        close(descriptor);
        return;
    }
    size_ = regular_ && opened.st_size > 0 ? uint64_t(opened.st_size) : 0;
#ifndef _WIN32
    // Reads wait for data again, as on any file.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags != -1) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
#endif
    file_ = fdopen(descriptor, "rb");
    if (file_ == nullptr) {
        problem_ = std::strerror(errno);
        close(descriptor);
    }
}

InputFile::~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::readAll(std::vector<uint8_t> &bytes, uint64_t limit) {
    // A byte past the limit tells a caller there is more. A regular file is read into
    // its size and a byte more (in case it grew); anything else into a MiB, doubled as it fills.
    const uint64_t most = limit + 1;
    const uint64_t first = regular_ ? size_ + 1 : uint64_t{1} << 20;
    bytes.clear();
    size_t held = 0;
    while (held < most) {
        if (held == bytes.size()) bytes.resize(size_t(std::min(most, held == 0 ? first : uint64_t{held} * 2)));
        const size_t got = std::fread(bytes.data() + held, 1, bytes.size() - held, file_);
        if (got == 0) break;
        held += got;
    }
    bytes.resize(held);
    if (std::ferror(file_) == 0) return true;
    problem_ = std::strerror(errno);
    return false;
}

bool InputFile::skip(uint64_t count) {
#ifdef _WIN32
    return _fseeki64(file_, int64_t(count), SEEK_CUR) == 0;
#else
    return fseeko(file_, off_t(count), SEEK_CUR) == 0;
#endif
}

std::string bytesText(uint64_t bytes) {
    const char *units[] = {"bytes", "KiB", "MiB", "GiB"};
    int unit = 0;
    while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + units[unit];
}

}  // namespace pixelate::tools
