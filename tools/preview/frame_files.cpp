/*
 * Writes the frames of --frames as PNG files under temporary names and renames them into the
 * folder together at commit. One worker thread encodes and writes one frame at a time: add waits
 * for the previous frame, then hands over a copy of the pixels, and the worker's first failure is
 * rethrown by the next add or finish. While the folder is missing, files are staged in the nearest
 * existing folder above it, and commit makes the folder only then.
 */
#include "frame_files.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "errors.h"
#include "frame_surface.h"

namespace fs = std::filesystem;

namespace preview {

namespace {

// The name of frame number (from 1): four digits or more, as many as the number needs.
std::string frameFileName(uint32_t number) {
    char name[32];
    // %04u pads to four digits and grows past them: 12 gives frame-0012.png, 12345 gives
    // frame-12345.png.
    std::snprintf(name, sizeof name, "frame-%04u.png", unsigned(number));
    return name;
}

// The number of a file named exactly as a run names a frame (frame-0012.png, not
// frame-00012.png), else 0.
uint32_t frameFileNumber(const std::string &name) {
    const std::string prefix = "frame-";
    const std::string suffix = ".png";
    if (name.size() < prefix.size() + 4 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const uint32_t number = uint32_t(std::stoul(digits));
    // Round trip against frameFileName: frame-00012.png parses to 12, but 12 names frame-0012.png,
    // so it gives 0; frame-0000.png gives 0 as well.
    return number != 0 && name == frameFileName(number) ? number : 0;
}

// The path as the file system will see it: absolute, with links and ".." resolved
// as far as the path exists.
fs::path resolved(const std::string &path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    // weakly_canonical resolves the part of the path that exists; if it fails, the normalized
    // absolute path is used instead.
    fs::path canonical = fs::weakly_canonical(absolute, error);
    fs::path normal = (error ? absolute : canonical).lexically_normal();
    // "out/" names the folder "out".
    return normal.has_filename() ? normal : normal.parent_path();
}

}  // namespace

FrameFiles::FrameFiles(fs::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    if (fs::exists(folder_, error) && !fs::is_directory(folder_, error))
        failWrite(folder_, "it exists and is not a folder");
    if (!fs::is_directory(folder_, error)) {
        // The nearest folder above that exists; a file there is no folder to make ours in.
        fs::path above = fs::absolute(folder_, error).lexically_normal();
        while (above.has_relative_path() && !fs::exists(above, error)) above = above.parent_path();
        if (!fs::is_directory(above, error)) failWrite(folder_, std::strerror(ENOTDIR));
        staging_ = above;
    }
    // A trial temporary, gone at once, shows that the frames can be written there; a
    // failure names the folder.
    try {
        PendingFile trial(folder_ / "frame-0000.png", staging_.empty() ? folder_ : staging_,
                          folder_.filename().string() + "~trial");
    } catch (const RunFailure &failure) {
        const std::string message = failure.what();
        // Keeps only the reason after the last "': " of the message, so the failure names folder_
        // rather than the trial file.
        failWrite(folder_, message.substr(message.rfind("': ") + 3));
    }
}

// The thread that encodes and writes frames, and the one frame handed to it.
struct FrameFiles::Encoder {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    // Set by add under the mutex, cleared by the worker once the frame is written; finish waits
    // for it to clear.
    bool pending = false;
    bool stopping = false;
    // Only the first failure is kept, and it is never cleared, so each later add or finish
    // rethrows it.
    std::exception_ptr failure;
};

FrameFiles::~FrameFiles() {
    // The worker calls write, which changes files_, so it is joined before files_ is cleared.
    stopEncoder();
    if (committed_) return;
    files_.clear();
    std::error_code ignored;
    if (madeFolder_) fs::remove(folder_, ignored);  // only if empty
}

void FrameFiles::add(const uint32_t *pixels, int32_t width, int32_t height) {
    if (!encoder_) {
        encoder_ = std::make_unique<Encoder>();
        encoder_->thread = std::thread([this, &encoder = *encoder_] {
            std::unique_lock<std::mutex> lock(encoder.mutex);
            for (;;) {
                encoder.changed.wait(lock, [&encoder] { return encoder.pending || encoder.stopping; });
                // Stopping with a frame still pending writes that frame first; only then does the
                // thread end.
                if (!encoder.pending) return;
                // The lock is dropped while encoding; pixels, width and height stay unchanged
                // because add waits in finish until pending clears before touching them.
                lock.unlock();
                std::exception_ptr failure;
                try {
                    write(framePng(encoder.pixels.data(), encoder.width, encoder.height));
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                if (failure && !encoder.failure) encoder.failure = failure;
                encoder.pending = false;
                encoder.changed.notify_all();
            }
        });
    }
    // Waits for the frame in flight, so at most one is pending, and surfaces its failure here.
    finish();
    Encoder &encoder = *encoder_;
    {
        std::lock_guard<std::mutex> lock(encoder.mutex);
        // A copy, so the caller may reuse its buffer once add returns.
        encoder.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
        encoder.width = width;
        encoder.height = height;
        encoder.pending = true;
    }
    encoder.changed.notify_all();
}

void FrameFiles::finish() {
    if (!encoder_) return;
    std::unique_lock<std::mutex> lock(encoder_->mutex);
    encoder_->changed.wait(lock, [this] { return !encoder_->pending; });
    if (encoder_->failure) std::rethrow_exception(encoder_->failure);
}

void FrameFiles::stopEncoder() {
    // The joinable check makes a second call, from commit and then the destructor, do nothing.
    if (!encoder_ || !encoder_->thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(encoder_->mutex);
        encoder_->stopping = true;
    }
    encoder_->changed.notify_all();
    encoder_->thread.join();
}

void FrameFiles::write(const std::vector<uint8_t> &png) {
    const std::string name = frameFileName(uint32_t(files_.size() + 1));
    const std::string label = staging_.empty() ? std::string() : folder_.filename().string() + "~" + name;
    files_.push_back(std::make_unique<PendingFile>(folder_ / name, staging_, label));
    files_.back()->write(png);
}

void FrameFiles::commit() {
    // Any frame failure is rethrown before anything is renamed; the worker is then stopped so
    // files_ no longer changes.
    finish();
    stopEncoder();
    std::error_code error;
    if (!staging_.empty()) {
        // madeFolder_ records whether this call made any folder, so the destructor removes only a
        // folder of this run.
        madeFolder_ = fs::create_directories(folder_, error);
        if (error) failWrite(folder_, error.message());
    }
    for (const auto &file : files_) file->commit();
    committed_ = true;
    // After a 3-frame run, frame-0004.png and frame-0005.png left by an earlier run are removed;
    // the first error while listing or removing ends this cleanup without a throw.
    for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
        const uint32_t number = frameFileNumber(entry->path().filename().string());
        // A link is not a frame this run or an earlier one wrote, whatever it points at.
        if (number > files_.size() && entry->symlink_status(error).type() == fs::file_type::regular)
            fs::remove(entry->path(), error);
    }
}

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
        // With --frames out, --sheet out/frame-0002.png is refused, while out/frame-00002.png is
        // not a frame name and passes.
        if (file.parent_path() == folder && frameFileNumber(file.filename().string()) != 0)
            throw UsageError(std::string(option) + " '" + path + "' is a frame file of --frames '" + framesFolder + "'");
    }
}

std::vector<uint8_t> framePng(const uint32_t *pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> png = pixelate::tools::framePng(pixels, width, height);
    if (png.empty()) throw RunFailure("cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " PNG");
    return png;
}

}  // namespace preview
