// A contact sheet: every frame of a run in a grid, each over a label with its
// number and block size, as one PNG.
#ifndef PIXELATE_PREVIEW_CONTACT_SHEET_H
#define PIXELATE_PREVIEW_CONTACT_SHEET_H

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// The frames a sheet may hold, at most: 1 GiB of pixels.
constexpr uint64_t maxSheetBytes = uint64_t{1} << 30;

class ContactSheet {
public:
    ContactSheet(int32_t frameWidth, int32_t frameHeight);
    // Keeps a copy of the frame; throws RunFailure past maxSheetBytes.
    void add(const uint32_t *pixels, const std::string &label);
    // The sheet as PNG: frames left to right, then top to bottom, in a grid of
    // about as many columns as rows.
    std::vector<uint8_t> png() const;

private:
    int32_t width_;
    int32_t height_;
    std::vector<std::vector<uint32_t>> frames_;
    std::vector<std::string> labels_;
};

}  // namespace preview

#endif
