#include "picture_bytes.h"

#include "picture.h"
#include "picture_formats.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixelate::tools {

namespace {

constexpr const PictureFormatRow &png = *pictureFormatRow(PictureFormat::png);

}  // namespace

PictureBytes::PictureBytes(uint64_t expected) {
    kept_.reserve(size_t(std::min(expected, maxPictureDataBytes + 1)));
}

// Past the limit one byte is kept, to show it was passed: the bytes never outgrow the
// allocation made for them.
void PictureBytes::keep(const uint8_t *bytes, size_t size) {
    const uint64_t room = maxPictureDataBytes + 1 - std::min<uint64_t>(kept_.size(), maxPictureDataBytes + 1);
    kept_.insert(kept_.end(), bytes, bytes + size_t(std::min<uint64_t>(size, room)));
}

void PictureBytes::add(const uint8_t *bytes, size_t size) {
    // The signature decides the form: the first 8 bytes are kept as they are.
    while (form_ == Form::unknown && size > 0) {
        keep(bytes++, 1);
        --size;
        if (kept_.back() != uint8_t(png.signature[kept_.size() - 1])) form_ = Form::other;
        else if (kept_.size() == png.signatureLength) form_ = Form::png;
    }
    if (form_ == Form::png) addPng(bytes, size);
    else keep(bytes, size);
}

// Chunks: a 4-byte length, a 4-byte type, the data and a 4-byte CRC. A type whose first
// letter is lower case is ancillary: the decoders skip its data and CRC unread, all but
// the transparency chunk's.
void PictureBytes::addPng(const uint8_t *bytes, size_t size) {
    while (size > 0) {
        if (left_ == 0) {
            const size_t taken = std::min(size, sizeof header_ - headerHeld_);
            std::memcpy(header_ + headerHeld_, bytes, taken);
            headerHeld_ += taken;
            bytes += taken;
            size -= taken;
            if (headerHeld_ < sizeof header_) return;
            headerHeld_ = 0;
            const uint64_t length = uint64_t(header_[0]) << 24 | uint64_t(header_[1]) << 16 |
                                    uint64_t(header_[2]) << 8 | header_[3];
            left_ = length + 4;
            dropping_ = (header_[4] & 0x20) != 0 && std::memcmp(header_ + 4, "tRNS", 4) != 0;
            if (dropping_) {
                // An empty chunk of its type and a CRC the decoders do not check.
                const uint8_t empty[12] = {0, 0, 0, 0, header_[4], header_[5], header_[6], header_[7], 0, 0, 0, 0};
                keep(empty, sizeof empty);
            } else {
                keep(header_, sizeof header_);
            }
            continue;
        }
        const size_t taken = size_t(std::min<uint64_t>(size, left_));
        if (!dropping_) keep(bytes, taken);
        left_ -= taken;
        bytes += taken;
        size -= taken;
    }
}

std::vector<uint8_t> PictureBytes::finish() {
    if (form_ == Form::png && left_ > 0 && dropping_) {
        // Cut short inside a dropped chunk: its empty stand-in gives its length again.
        kept_.resize(kept_.size() - 12);
        kept_.insert(kept_.end(), header_, header_ + sizeof header_);
    }
    if (form_ == Form::png && headerHeld_ > 0) kept_.insert(kept_.end(), header_, header_ + headerHeld_);
    headerHeld_ = 0;
    left_ = 0;
    return std::move(kept_);
}

}  // namespace pixelate::tools
