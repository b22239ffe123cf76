// A picture file's bytes gathered as they are read, piece by piece, holding only what
// the decoders read: a PNG's ancillary chunks other than transparency (text, colour
// profiles, private data) are kept as empty chunks of their type, so their size costs
// no memory, and the decoders see the same chunks in the same order.
#ifndef PIXELATE_TOOLS_PICTURE_BYTES_H
#define PIXELATE_TOOLS_PICTURE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixelate::tools {

class PictureBytes {
public:
    // expected: the file's size when known, so that its bytes are held in one allocation.
    explicit PictureBytes(uint64_t expected = 0);

    void add(const uint8_t *bytes, size_t size);
    // How many of the bytes to come are dropped unread: a reader that can seek skips them.
    uint64_t droppable() const { return dropping_ ? left_ : 0; }
    // Takes count bytes of droppable() as read.
    void skip(uint64_t count) { left_ -= count < left_ ? count : left_; }
    // The bytes for the decoders, once the file has ended: a chunk the file ends inside
    // keeps the length it gave, so the file still reads as cut short.
    std::vector<uint8_t> finish();
    // The bytes held so far; the decoders are given at most maxPictureDataBytes, and
    // past it no more than a byte more is held.
    uint64_t held() const { return kept_.size(); }

private:
    void addPng(const uint8_t *bytes, size_t size);
    void keep(const uint8_t *bytes, size_t size);

    std::vector<uint8_t> kept_;
    enum class Form { unknown, png, other } form_ = Form::unknown;
    uint8_t header_[8] = {};  // a PNG chunk's length and type, as they come
    size_t headerHeld_ = 0;
    uint64_t left_ = 0;        // bytes of the chunk at hand still to come (data and CRC)
    bool dropping_ = false;    // whether they are dropped
};

}  // namespace pixelate::tools

#endif
