// Animated WebP, lossless: every pixel as Draw left it, in 24-bit colour. The file
// is written as the frames come: each frame is the rectangle that changed since the
// one before, encoded on every core while the next frame is drawn; a frame equal to
// the one before lengthens the one before. One frame is in flight at a time, so the
// memory is the frame shown and the encoded bits of one frame.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "animation.h"
#include "errors.h"
#include "interrupt.h"
#include "webp_container.h"
#include "webp_lossless.h"

namespace preview {

using namespace pixelate::codec;

namespace {

// Frame n starts at n / fps seconds, in whole milliseconds.
uint32_t timestampOf(int64_t frame, int32_t fps) { return uint32_t(frame * 1000 / fps); }

struct FrameArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;  // 0: nothing changed
    int32_t height = 0;
};

}  // namespace

struct Animation::Encoder {
    PendingFile &file;
    int32_t width;
    int32_t height;
    int32_t fps;
    int threads;
    std::vector<uint32_t> shown;  // the last frame added, as the animation shows it after that frame
    int64_t added = 0;            // frames added
    uint64_t written = 0;         // bytes in the file
    // The frame last written: where its duration is in the file, and its number from 0.
    // Frames equal to it that came after it lengthen it.
    uint64_t durationOffset = 0;
    int64_t writtenFrame = -1;
    int64_t lengthenedTo = -1;  // the frame its duration is written to run until

    // The encoding thread takes a job while pending; add() waits until it is done.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    std::atomic<bool> stopping{false};  // also read by the threads encoding a frame
    FrameArea job;
    int64_t jobFrame = 0;
    std::exception_ptr failure;
    std::atomic<bool> interrupted{false};

    Encoder(PendingFile &file, int32_t width, int32_t height, int32_t fps)
        : file(file), width(width), height(height), fps(fps),
          threads(int(std::max(1u, std::thread::hardware_concurrency()))) {}

    FrameArea changedArea(const uint32_t *pixels) const;
    void encodeJobs();
    void writeFrame(const FrameArea &rectangle, int64_t frame);
    // Waits until the thread has written the last job handed to it. Throws what it met.
    void waitForThread();
    void stopThread();
    // Writes the duration of the frame last written, up to the frame after the last one added.
    void lengthenWrittenFrame();
};

// The smallest rectangle, from even coordinates, that holds every pixel that differs
// from the frame shown; the first frame is the whole window.
FrameArea Animation::Encoder::changedArea(const uint32_t *pixels) const {
    if (added == 0) return FrameArea{0, 0, width, height};
    const size_t rowBytes = size_t(width) * sizeof(uint32_t);
    auto row = [&](const uint32_t *frame, int32_t y) { return frame + size_t(y) * size_t(width); };
    int32_t top = 0;
    while (top < height && std::memcmp(row(pixels, top), row(shown.data(), top), rowBytes) == 0) ++top;
    if (top == height) return FrameArea{};
    int32_t bottom = height - 1;
    while (std::memcmp(row(pixels, bottom), row(shown.data(), bottom), rowBytes) == 0) --bottom;
    int32_t left = width;
    int32_t right = -1;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint32_t *now = row(pixels, y);
        const uint32_t *before = row(shown.data(), y);
        int32_t x = 0;
        while (x < left && now[x] == before[x]) ++x;
        left = std::min(left, x);
        x = width - 1;
        while (x > right && now[x] == before[x]) --x;
        right = std::max(right, x);
    }
    left &= ~1;
    top &= ~1;
    return FrameArea{left, top, right + 1 - left, bottom + 1 - top};
}

void Animation::Encoder::encodeJobs() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || stopping; });
        if (stopping) return;
        const FrameArea rectangle = job;
        const int64_t frame = jobFrame;
        lock.unlock();
        try {
            writeFrame(rectangle, frame);
        } catch (...) {
            lock.lock();
            failure = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        pending = false;
        changed.notify_all();
    }
}

// An ANMF chunk of the rectangle of the frame shown, without blending, shown until
// the next frame's start.
void Animation::Encoder::writeFrame(const FrameArea &rectangle, int64_t frame) {
    const LosslessImage image(shown.data() + size_t(rectangle.top) * size_t(width) + size_t(rectangle.left),
                              size_t(width), rectangle.width, rectangle.height, threads, [this] {
                                  if (interruptSignal() == 0 && !stopping) return true;
                                  interrupted = interruptSignal() != 0;
                                  return false;
                              });
    if (!image.ok()) return;
    const uint64_t size = image.size();
    const uint64_t padded = size + (size & 1);
    if (written + frameHeadSize + padded > largestRiffFile)
        throw RunFailure("the animation would pass 4 GiB, the most a WebP file holds, at frame " +
                         std::to_string(frame + 1) + " (use fewer frames, a smaller --size, or --animation none)");
    const std::vector<uint8_t> head = frameHead(rectangle.left, rectangle.top, rectangle.width, rectangle.height,
                                                timestampOf(frame + 1, fps) - timestampOf(frame, fps), size);
    file.append(head.data(), head.size());
    image.writeTo([this](const uint8_t *bytes, size_t count) { file.append(bytes, count); });
    if ((size & 1) != 0) {
        const uint8_t zero = 0;
        file.append(&zero, 1);
    }
    durationOffset = written + frameDurationOffset;
    written += frameHeadSize + padded;
    writtenFrame = frame;
    lengthenedTo = frame + 1;
}

void Animation::Encoder::waitForThread() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !pending; });
    if (failure) std::rethrow_exception(failure);
    lock.unlock();
    if (interrupted) stopIfInterrupted();
}

void Animation::Encoder::stopThread() {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void Animation::Encoder::lengthenWrittenFrame() {
    if (writtenFrame < 0 || lengthenedTo == added) return;
    std::vector<uint8_t> duration;
    putLittleEndian(duration, timestampOf(added, fps) - timestampOf(writtenFrame, fps), 3);
    file.overwrite(durationOffset, duration.data(), duration.size());
    lengthenedTo = added;
}

Animation::Animation(int32_t width, int32_t height, int32_t fps, PendingFile &file)
    : encoder_(std::make_unique<Encoder>(file, width, height, fps)) {
    encoder_->shown.resize(size_t(width) * size_t(height));
    const std::vector<uint8_t> head = animationHead(width, height);
    file.append(head.data(), head.size());
    encoder_->written = animationHeadSize;
    encoder_->thread = std::thread([encoder = encoder_.get()] { encoder->encodeJobs(); });
}

Animation::~Animation() { encoder_->stopThread(); }

void Animation::add(const uint32_t *pixels) {
    Encoder &encoder = *encoder_;
    // The frame shown is only read while the last frame is encoded from it.
    const FrameArea rectangle = encoder.changedArea(pixels);
    encoder.waitForThread();
    if (rectangle.width == 0) {
        ++encoder.added;
        return;
    }
    encoder.lengthenWrittenFrame();
    for (int32_t y = rectangle.top; y < rectangle.top + rectangle.height; ++y) {
        const size_t start = size_t(y) * size_t(encoder.width);
        std::memcpy(encoder.shown.data() + start, pixels + start, size_t(encoder.width) * sizeof(uint32_t));
    }
    {
        std::lock_guard<std::mutex> lock(encoder.mutex);
        encoder.job = rectangle;
        encoder.jobFrame = encoder.added;
        encoder.pending = true;
    }
    ++encoder.added;
    encoder.changed.notify_all();
}

void Animation::finish() {
    Encoder &encoder = *encoder_;
    encoder.waitForThread();
    encoder.stopThread();
    encoder.lengthenWrittenFrame();
    const std::vector<uint8_t> size = riffSizeField(encoder.written);
    encoder.file.overwrite(4, size.data(), size.size());
}

}  // namespace preview
