// Animated WebP, lossless: every pixel as Draw left it, in 24-bit colour.
#include <webp/encode.h>
#include <webp/mux.h>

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
    int32_t frames = 0;
    WebPPicture frame;  // reused for every frame: 0xAARRGGBB words, opaque
    bool frameAllocated = false;
};

namespace {

// A signal stops the encoder within the frame.
int keepEncoding(int, const WebPPicture *) { return interruptSignal() == 0 ? 1 : 0; }

// Frame n starts at n / fps seconds, in whole milliseconds.
int timestampOf(int32_t frame, int32_t fps) { return int(int64_t{frame} * 1000 / fps); }

}  // namespace

bool Animation::available() { return true; }

Animation::Animation(int32_t width, int32_t height, int32_t fps) : encoder_(std::make_unique<Encoder>()) {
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
    encoder_->config.thread_level = 1;
    encoder_->encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder_->encoder == nullptr || !WebPPictureInit(&encoder_->frame))
        throw RunFailure("cannot start the WebP encoder");
    encoder_->frame.use_argb = 1;
    encoder_->frame.width = width;
    encoder_->frame.height = height;
    encoder_->frame.progress_hook = keepEncoding;
    encoder_->frameAllocated = WebPPictureAlloc(&encoder_->frame) != 0;
    if (!encoder_->frameAllocated) throw RunFailure("cannot start the WebP encoder: out of memory");
}

Animation::~Animation() {
    if (encoder_->encoder != nullptr) WebPAnimEncoderDelete(encoder_->encoder);
    if (encoder_->frameAllocated) WebPPictureFree(&encoder_->frame);
}

void Animation::add(const uint32_t *pixels) {
    WebPPicture &frame = encoder_->frame;
    for (int32_t y = 0; y < encoder_->height; ++y) {
        const uint32_t *from = pixels + size_t(y) * size_t(encoder_->width);
        uint32_t *to = frame.argb + size_t(y) * size_t(frame.argb_stride);
        for (int32_t x = 0; x < encoder_->width; ++x) to[x] = from[x] | 0xff000000u;
    }
    const bool added =
        WebPAnimEncoderAdd(encoder_->encoder, &frame, timestampOf(encoder_->frames, encoder_->fps), &encoder_->config) != 0;
    stopIfInterrupted();
    if (!added) throw RunFailure("the WebP encoder failed at frame " + std::to_string(encoder_->frames + 1));
    ++encoder_->frames;
}

std::vector<uint8_t> Animation::finish() {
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
