// Bits packed into bytes least significant first, the order of deflate (RFC 1951,
// section 3.1.1) and of WebP lossless (RFC 9649,
// "Nomenclature": ReadBits reads the least significant bit first).
#ifndef PIXELATE_CODEC_BIT_WRITER_H
#define PIXELATE_CODEC_BIT_WRITER_H

#include <cstdint>
#include <vector>

namespace pixelate::codec {

class BitWriter {
public:
    // The low count bits of value, count from 0 to 32.
    void put(uint32_t value, int count) {
        pending_ |= uint64_t(value) << pendingCount_;
        pendingCount_ += count;
        count_ += uint64_t(count);
        while (pendingCount_ >= 8) {
            bytes_.push_back(uint8_t(pending_));
            pending_ >>= 8;
            pendingCount_ -= 8;
        }
    }

    // Ends the last byte, its unused high bits zero; the bit count is unchanged.
    void padToByte() {
        if (pendingCount_ > 0) bytes_.push_back(uint8_t(pending_));
        pending_ = 0;
        pendingCount_ = 0;
    }

    // Bits put so far, padding not counted.
    uint64_t count() const { return count_; }
    // The whole bytes so far; a user may take them away (and clear them) between puts.
    std::vector<uint8_t> &bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pending_ = 0;
    int pendingCount_ = 0;
    uint64_t count_ = 0;
};

}  // namespace pixelate::codec

#endif
