/*
 * Writes output files through a temporary beside each final path and renames it into place on
 * commit, so until then the final paths stay untouched. PendingFile makes its empty temporary in
 * the constructor, fills it with write or with append and overwrite, and commit closes it and
 * renames it; destroying one that was not committed removes the temporary. FrameFiles holds one
 * PendingFile per frame, numbered in add order, commits them all together, then deletes
 * higher-numbered frame files from an earlier run. checkOutputsApart compares resolved paths so
 * that two outputs cannot land on one file.
 */
#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "errors.h"
#include "frame_surface.h"

namespace fs = std::filesystem;

namespace preview {

namespace {

// One suffix per run, so that two runs writing into one folder never share a temporary file.
const std::string &runToken() {
    // Made once per process on first use, so every temporary of a run carries the same token:
    // eight hex digits from one random_device draw.
    static const std::string token = [] {
        std::random_device random;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", unsigned(random()));
        return std::string(text);
    }();
    return token;
}

// The number of a file named frame-NNNN.png (four digits or more), else 0.
uint32_t frameFileNumber(const std::string &name) {
    const std::string prefix = "frame-";
    const std::string suffix = ".png";
    // At least four digits must stand between "frame-" and ".png", so "frame-1.png" gives 0 while
    // "frame-00012.png" gives 12. "frame-0000.png" also gives 0, which is harmless because
    // numbering starts at 1.
    if (name.size() < prefix.size() + 4 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // More than nine digits gives 0, which keeps std::stoul within uint32_t.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return uint32_t(std::stoul(digits));
}

// The path as the file system will see it: absolute, with links and ".." resolved
// as far as the path exists.
fs::path resolved(const std::string &path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    fs::path canonical = fs::weakly_canonical(absolute, error);
    // Nothing here throws: if weakly_canonical fails, the absolute path is used, and
    // lexically_normal then removes "." and ".." parts.
    fs::path normal = (error ? absolute : canonical).lexically_normal();
    // "out/" names the folder "out".
    return normal.has_filename() ? normal : normal.parent_path();
}

[[noreturn]] void failWrite(const fs::path &path, const std::string &reason) {
    throw RunFailure("cannot write '" + path.string() + "': " + reason);
}

}  // namespace

// Fails early for a path that is a folder or whose folder cannot take a new file. The temporary is
// ".NAME.TOKEN.part" in the final file's own folder, so the later rename stays on one file system;
// it is created empty and closed at once.
PendingFile::PendingFile(fs::path finalPath) : final_(std::move(finalPath)) {
    std::error_code error;
    if (fs::is_directory(final_, error)) failWrite(final_, "it is a folder");
    temporary_ = final_.parent_path() / ("." + final_.filename().string() + "." + runToken() + ".part");
    std::FILE *file = std::fopen(temporary_.string().c_str(), "wb");
    if (file == nullptr) failWrite(final_, std::strerror(errno));
    std::fclose(file);
}

// Closes any stream left open by append, then removes the temporary unless commit renamed it;
// removal errors are dropped.
PendingFile::~PendingFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (committed_) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

// The first append reopens the temporary with "wb", truncating the file the constructor made;
// later appends keep using the open stream.
void PendingFile::append(const uint8_t *bytes, size_t size) {
    if (stream_ == nullptr) stream_ = std::fopen(temporary_.string().c_str(), "wb");
    if (stream_ == nullptr) failWrite(final_, std::strerror(errno));
    if (std::fwrite(bytes, 1, size, stream_) != size) failWrite(final_, std::strerror(errno));
}

// Works only after append has opened the stream: it seeks to offset, rewrites the bytes, then
// seeks back to the end so the next append continues after all the data.
void PendingFile::overwrite(uint64_t offset, const uint8_t *bytes, size_t size) {
#ifdef _WIN32
    auto seek = [&](uint64_t to, int from) { return _fseeki64(stream_, int64_t(to), from); };
#else
    auto seek = [&](uint64_t to, int from) { return fseeko(stream_, off_t(to), from); };
#endif
    if (stream_ == nullptr || seek(offset, SEEK_SET) != 0 || std::fwrite(bytes, 1, size, stream_) != size ||
        seek(0, SEEK_END) != 0)
        failWrite(final_, std::strerror(errno));
}

// Replaces the whole temporary through its own FILE, apart from append's stream. errno is saved
// after fwrite because fclose may change it, and the message uses fwrite's errno when the write
// itself fell short.
void PendingFile::write(const std::vector<uint8_t> &bytes) {
    std::FILE *file = std::fopen(temporary_.string().c_str(), "wb");
    if (file == nullptr) failWrite(final_, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int savedErrno = errno;
    if (std::fclose(file) != 0 || !written) failWrite(final_, std::strerror(written ? errno : savedErrno));
}

// Closes append's stream first so that buffered bytes reach the file before the rename, which
// replaces any file at the final path. committed_ is set only after the rename succeeds, so after
// a failure the destructor still removes the temporary.
void PendingFile::commit() {
    if (stream_ != nullptr) {
        const int closed = std::fclose(stream_);
        stream_ = nullptr;
        if (closed != 0) failWrite(final_, std::strerror(errno));
    }
    std::error_code error;
    fs::rename(temporary_, final_, error);
    if (error) failWrite(final_, error.message());
    committed_ = true;
}

// Refuses a path that exists as anything but a folder, then creates the folder and any parents.
// madeFolder_ records whether this run created it, so the destructor removes only a folder it
// made.
FrameFiles::FrameFiles(fs::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    if (fs::exists(folder_, error) && !fs::is_directory(folder_, error))
        failWrite(folder_, "it exists and is not a folder");
    madeFolder_ = fs::create_directories(folder_, error);
    if (error) failWrite(folder_, error.message());
}

FrameFiles::~FrameFiles() {
    if (committed_) return;
    // Clearing files_ runs each PendingFile destructor and removes the uncommitted frames, so the
    // folder is empty when its removal is tried.
    files_.clear();
    std::error_code ignored;
    if (madeFolder_) fs::remove(folder_, ignored);  // only if empty
}

void FrameFiles::add(const std::vector<uint8_t> &png) {
    char name[32];
    // Numbers start at 1 and follow add order, so the third frame is frame-0003.png; past 9999 the
    // name grows to five digits.
    std::snprintf(name, sizeof name, "frame-%04u.png", unsigned(files_.size() + 1));
    files_.push_back(std::make_unique<PendingFile>(folder_ / name));
    files_.back()->write(png);
}

void FrameFiles::commit() {
    for (const auto &file : files_) file->commit();
    // Set only after every frame is renamed; if one commit throws, frames already renamed stay and
    // the destructor removes the rest.
    committed_ = true;
    std::error_code error;
    // After a run of 12 frames, frame-0013.png and higher from an earlier run are deleted, while
    // frame-0005.png was just replaced and stays. A directory error ends the scan quietly, and
    // only regular files that match frameFileNumber's pattern are touched.
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
        const uint32_t number = frameFileNumber(entry->path().filename().string());
        if (number > files_.size() && entry->is_regular_file(error)) fs::remove(entry->path(), error);
    }
}

// Compares resolved paths, so "out.png" and "./x/../out.png" count as one file. A file output is
// also refused if it is the frames folder itself or a frame-NNNN.png inside it, which
// FrameFiles::commit would replace or delete.
void checkOutputsApart(const std::string &animation, const std::string &sheet, const std::string &framesFolder) {
    if (!animation.empty() && !sheet.empty() && resolved(animation) == resolved(sheet))
        throw UsageError("--animation and --sheet are both '" + sheet + "'");
    if (framesFolder.empty()) return;
    const fs::path folder = resolved(framesFolder);
    for (const auto &[option, path] : {std::pair{"--animation", animation}, std::pair{"--sheet", sheet}}) {
        if (path.empty()) continue;
        const fs::path file = resolved(path);
        if (file == folder)
            throw UsageError(std::string(option) + " '" + path + "' is the --frames folder");
        if (file.parent_path() == folder && frameFileNumber(file.filename().string()) != 0)
            throw UsageError(std::string(option) + " '" + path + "' is a frame file of --frames '" + framesFolder + "'");
    }
}

std::vector<uint8_t> framePng(const uint32_t *pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> png = pixelate::tools::framePng(pixels, width, height);
    // The library encoder signals failure with empty bytes, which becomes a RunFailure naming the
    // frame's size.
    if (png.empty()) throw RunFailure("cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " PNG");
    return png;
}

}  // namespace preview
