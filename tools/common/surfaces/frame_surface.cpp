/*
 * Wraps a 32-bit top-down DIB section selected into a memory DC, so that GDI can draw into it
 * while its pixels stay directly addressable, and encodes a frame of 0x00RRGGBB pixels as PNG. The
 * constructor leaves an empty surface (valid() false) if any step fails. Moves swap the handles,
 * so each handle is deleted exactly once. pixels() and paint() call GdiFlush first, so any batched
 * GDI drawing lands before the memory is read or overwritten. framePng hands PngWriter one row at
 * a time.
 */
#include "frame_surface.h"

#include <cstring>
#include <utility>

#include "png_writer.h"

namespace pixelate::tools {

FrameSurface::FrameSurface(int32_t width, int32_t height) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, matching the pixels' order of top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // If any step fails, close releases whatever was made and zeroes the size.
    if (bitmap_ == nullptr || dc_ == nullptr || SelectObject(dc_, bitmap_) == nullptr) {
        close();
        return;
    }
    pixels_ = static_cast<uint32_t *>(bits);
    width_ = width;
    height_ = height;
}

FrameSurface::~FrameSurface() { close(); }

FrameSurface::FrameSurface(FrameSurface &&other) noexcept { *this = std::move(other); }

FrameSurface &FrameSurface::operator=(FrameSurface &&other) noexcept {
    if (this == &other) return *this;
    // Closing first and then swapping leaves other holding nulls, so its destructor frees nothing.
    close();
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(pixels_, other.pixels_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

void FrameSurface::close() {
    // The DC goes first: a bitmap still selected into one is not deleted.
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    pixels_ = nullptr;
    width_ = 0;
    height_ = 0;
}

const uint32_t *FrameSurface::pixels() const {
    GdiFlush();
    return pixels_;
}

void FrameSurface::paint(const std::vector<uint32_t> &pixels) {
    // A vector of any other size, including an empty one, leaves the surface as it was.
    if (pixels.size() == size_t(width_) * size_t(height_)) paint(pixels.data());
}

void FrameSurface::paint(const uint32_t *pixels) {
    if (pixels_ == nullptr) return;
    // Flushing here keeps pending GDI drawing from landing over the copied pixels.
    GdiFlush();
    std::memcpy(pixels_, pixels, size_t(width_) * size_t(height_) * sizeof(uint32_t));
}

std::vector<uint8_t> framePng(const uint32_t *pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> png;
    codec::PngWriter writer(width, height, [&png](const uint8_t *bytes, size_t size) {
        png.insert(png.end(), bytes, bytes + size);
    }, codec::Effort::fast);
    std::vector<uint8_t> rgb(size_t(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *row = pixels + size_t(y) * size_t(width);
        // A row equal to the one above is already in rgb.
        const bool same = y > 0 && std::memcmp(row, row - width, size_t(width) * sizeof(uint32_t)) == 0;
        for (int32_t x = 0; x < width && !same; ++x) {
            rgb[size_t(x) * 3 + 0] = uint8_t(row[x] >> 16);
            rgb[size_t(x) * 3 + 1] = uint8_t(row[x] >> 8);
            rgb[size_t(x) * 3 + 2] = uint8_t(row[x]);
        }
        // One row goes in per call, so only a single row of RGB bytes is held at a time.
        writer.addRows(rgb.data(), 1);
    }
    // If the encoder fails, the bytes written so far are dropped, and an empty vector signals the
    // failure.
    if (!writer.finish()) png.clear();
    return png;
}

}  // namespace pixelate::tools
