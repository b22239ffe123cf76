// Animated WebP, lossless: every pixel as Draw left it, in 24-bit colour. Each
// frame is encoded on a thread of its own while the next one is drawn.
#include <malloc.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "animation.h"
#include "errors.h"
#include "interrupt.h"

namespace preview {

struct Animation::Encoder {
    WebPAnimEncoder *encoder = nullptr;
    WebPConfig config;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 1;
    int32_t frames = 0;  // frames handed to the encoder
    WebPPicture frame;   // reused for every frame: 0xAARRGGBB words, opaque
    bool frameAllocated = false;

    // The encoding thread takes the frame while pending; add() waits until it is done.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool stopping = false;
    int32_t failedFrame = 0;  // from 1; 0 while every frame was taken

    void encodeFrames();
    // Waits until the thread has taken the last frame handed to it. Throws RunFailure if it failed.
    void waitForThread();
    void stopThread();
};

namespace {

// A signal stops the encoder within the frame.
int keepEncoding(int, const WebPPicture *) { return interruptSignal() == 0 ? 1 : 0; }

// Frame n starts at n / fps seconds, in whole milliseconds.
int timestampOf(int32_t frame, int32_t fps) { return int(int64_t{frame} * 1000 / fps); }

}  // namespace

void Animation::Encoder::encodeFrames() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || stopping; });
        if (!pending) return;
        const int32_t number = frames;
        lock.unlock();
        const bool added = WebPAnimEncoderAdd(encoder, &frame, timestampOf(number - 1, fps), &config) != 0;
        lock.lock();
        if (!added && failedFrame == 0) failedFrame = number;
        pending = false;
        changed.notify_all();
    }
}

void Animation::Encoder::waitForThread() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !pending; });
    lock.unlock();
    stopIfInterrupted();
    if (failedFrame != 0) throw RunFailure("the WebP encoder failed at frame " + std::to_string(failedFrame));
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

bool Animation::available() { return true; }

Animation::Animation(int32_t width, int32_t height, int32_t fps) : encoder_(std::make_unique<Encoder>()) {
    // The encoder's buffers of a frame's size come and go with every frame: kept
    // on the heap, their pages are reused rather than mapped and cleared anew.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    encoder_->width = width;
    encoder_->height = height;
    encoder_->fps = fps;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&encoder_->config))
        throw RunFailure("the WebP library does not match its headers");
    options.anim_params.loop_count = 0;  // forever
    encoder_->config.lossless = 1;
    // Lossless at every setting: the least effort that still finds the repeats
    // in a frame of blocks (method 0 writes files some 30 times larger).
    encoder_->config.method = 1;
    encoder_->config.quality = 0;
    encoder_->encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder_->encoder == nullptr || !WebPPictureInit(&encoder_->frame))
        throw RunFailure("cannot start the WebP encoder");
    encoder_->frame.use_argb = 1;
    encoder_->frame.width = width;
    encoder_->frame.height = height;
    encoder_->frame.progress_hook = keepEncoding;
    encoder_->frameAllocated = WebPPictureAlloc(&encoder_->frame) != 0;
    if (!encoder_->frameAllocated) throw RunFailure("cannot start the WebP encoder: out of memory");
    encoder_->thread = std::thread([encoder = encoder_.get()] { encoder->encodeFrames(); });
}

Animation::~Animation() {
    encoder_->stopThread();
    if (encoder_->encoder != nullptr) WebPAnimEncoderDelete(encoder_->encoder);
    if (encoder_->frameAllocated) WebPPictureFree(&encoder_->frame);
}

void Animation::add(const uint32_t *pixels) {
    encoder_->waitForThread();
    WebPPicture &frame = encoder_->frame;
    for (int32_t y = 0; y < encoder_->height; ++y) {
        const uint32_t *from = pixels + size_t(y) * size_t(encoder_->width);
        uint32_t *to = frame.argb + size_t(y) * size_t(frame.argb_stride);
        for (int32_t x = 0; x < encoder_->width; ++x) to[x] = from[x] | 0xff000000u;
    }
    {
        std::lock_guard<std::mutex> lock(encoder_->mutex);
        ++encoder_->frames;
        encoder_->pending = true;
    }
    encoder_->changed.notify_all();
}

std::vector<uint8_t> Animation::finish() {
    encoder_->waitForThread();
    encoder_->stopThread();
    WebPData data;
    WebPDataInit(&data);
    // The last frame lasts until the timestamp after it.
    if (!WebPAnimEncoderAdd(encoder_->encoder, nullptr, timestampOf(encoder_->frames, encoder_->fps), nullptr) ||
        !WebPAnimEncoderAssemble(encoder_->encoder, &data))
        throw RunFailure("the WebP encoder failed to finish the animation");
    std::vector<uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace preview
