/*
 * Builds the 0x00RRGGBB Picture a host shows, either as a test card painted pixel by pixel from
 * integer formulas or from a file decoded to RGBA and flattened over white. A file goes through
 * three checks before decodeRgba is called: decodersCanRead may refuse it, then readPictureHeader
 * holds the header's size to the limits, then pixelDataEndsEarly looks for a file cut short. Each
 * failure returns a Status naming the subject. Decoder reasons go through describeDecoderFailure
 * to become sentences. windowForPicture chooses a default window, and fitPicture resamples a
 * picture into any window through coverAndCentre and drawPictureView.
 */
#include "picture.h"

#include "picture_fit.h"
#include "decoders.h"

namespace pixelate::tools {

namespace {

// Each channel must be 0..255, or its bits spill into the next channel up.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Full-strength bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr uint32_t bars[8] = {0xffffff, 0xffff00, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000, 0x0000ff, 0x000000};

// Hue at p of 0..1529, round the colour wheel from red.
uint32_t hueAt(int32_t p) {
    const uint32_t f = uint32_t(p % 255);
    // p / 255 picks one of six segments of the wheel and f ramps within it; p = 1529 gives segment
    // 5 with f = 254, so rgb(255, 0, 1), a step short of red.
    switch (p / 255) {
        case 0: return rgb(255, f, 0);
        case 1: return rgb(255 - f, 255, 0);
        case 2: return rgb(0, 255, f);
        case 3: return rgb(0, 255 - f, 255);
        case 4: return rgb(f, 0, 255);
        default: return rgb(255, 0, 255 - f);
    }
}

// One-pixel lines: vertical, horizontal, a checkerboard and diagonals, one per quarter.
uint32_t fineLineAt(int32_t x, int32_t y, int32_t quarter, int32_t height) {
    bool on = false;
    switch (quarter) {
        case 0: on = (x & 1) != 0; break;
        case 1: on = (y & 1) != 0; break;
        case 2: on = ((x ^ y) & 1) != 0; break;
        // Two diagonal families, each line every 4 pixels; adding 4 * height keeps the sum
        // nonnegative without changing it modulo 4.
        default: on = ((x + y) & 3) == 0 || ((x + 4 * height - y) & 3) == 0; break;
    }
    return on ? 0xffffff : 0x000000;
}

// Integer arithmetic only, so every build paints the same card.
uint32_t cardAt(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Splits the rows into sixths: bands 0 and 1 hold bars, 2 a grey ramp, 3 a hue ramp, 4 and 5
    // fine lines; with h = 480, y = 160 gives band 2.
    const int32_t band = int32_t(int64_t{y} * 6 / h);
    uint32_t colour = 0;
    if (band <= 1) {
        // x < w keeps the index in 0..7; with w = 640, x = 639 gives 7, black.
        colour = bars[int64_t{x} * 8 / w];
    } else if (band == 2) {
        // x * 255 / (w - 1) reaches 255 at the last column, and multiplying by 0x010101 copies
        // that byte into all three channels; a one-pixel-wide card has no ramp to divide and takes
        // mid grey.
        colour = w > 1 ? 0x010101u * uint32_t(int64_t{x} * 255 / (w - 1)) : 0x808080u;
    } else if (band == 3) {
        colour = hueAt(w > 1 ? int32_t(int64_t{x} * 1529 / (w - 1)) : 0);
    } else {
        // The quarter is x * 4 / w, 0..3; returning here leaves the grid and ring off the
        // fine-line bands.
        return fineLineAt(x, y, int32_t(int64_t{x} * 4 / w), h);
    }
    // A 32-pixel grid and the card's edge, inverted so they show on every colour.
    if (x % 32 == 0 || y % 32 == 0 || x == w - 1 || y == h - 1) colour ^= 0xffffff;
    // A ring in the middle: round edges show how blocks follow a curve.
    const int64_t dx = x - w / 2;
    const int64_t dy = y - h / 2;
    // The radius is 3/8 of the shorter side, 180 on 640 x 480; the ring is the 3-pixel band with
    // (r - 3)^2 <= d2 < r^2, painted over the grid.
    const int64_t r = (w < h ? w : h) * 3 / 8;
    const int64_t d2 = dx * dx + dy * dy;
    if (r > 2 && d2 < r * r && d2 >= (r - 3) * (r - 3)) colour = 0xff8000;
    return colour;
}

// Straight alpha over white, rounded to nearest.
uint32_t overWhite(const uint8_t *p) {
    const uint32_t a = p[3];
    // Weights colour by a and white by 255 - a, adding 127 to round: a = 255 keeps c, a = 0 gives
    // 255, and c = 0 with a = 128 gives 32512 / 255 = 127.
    auto mix = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return rgb(mix(p[0]), mix(p[1]), mix(p[2]));
}

}  // namespace

Picture makeTestCard(int32_t width, int32_t height) {
    Picture card;
    card.width = width;
    card.height = height;
    // Sides are at least 1, and the product is taken in size_t.
    card.pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) card.pixels[size_t(y) * size_t(width) + size_t(x)] = cardAt(x, y, width, height);
    return card;
}

Status pictureFileTooLarge(const std::string &subject) {
    return Status{StatusCode::pictureUnreadable, subject, fileTooLargeReason};
}

PictureHeader readPictureHeader(const std::vector<uint8_t> &file, const std::string &subject) {
    PictureHeader header;
    std::string reason;
    // A refusal keeps the decoders' own reason as its detail, unlike the failures below.
    if (!decodersCanRead(file, reason)) {
        header.status = Status{StatusCode::pictureRefused, subject, reason};
        return header;
    }
    int width = 0;
    int height = 0;
    if (!readPictureSize(file, width, height, &reason)) {
        header.status = Status{StatusCode::pictureUnreadable, subject, describeDecoderFailure(file, reason)};
        return header;
    }
    // A side of 2^31 or more reads as negative.
    const int64_t headerWidth = int64_t(uint32_t(width));
    const int64_t headerHeight = int64_t(uint32_t(height));
    // Limits come before the emptiness test and use a 64-bit product: 16384 x 16384 passes the
    // side test but its 2^28 pixels exceed 2^25, while 8192 x 4096 is exactly 2^25 and allowed.
    if (headerWidth > maxPictureFileSide || headerHeight > maxPictureFileSide ||
        headerWidth * headerHeight > maxPicturePixels) {
        header.status = Status{StatusCode::pictureTooLarge, subject, std::string(), headerWidth, headerHeight};
        return header;
    }
    // A negative side was already caught as too large, so only a zero side reaches this test.
    if (width < 1 || height < 1) {
        header.status = Status{StatusCode::pictureEmpty, subject, std::string(), width, height};
        return header;
    }
    header.width = width;
    header.height = height;
    return header;
}

void windowForPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t &windowWidth, int32_t &windowHeight) {
    const int64_t longer = pictureWidth > pictureHeight ? pictureWidth : pictureHeight;
    windowWidth = pictureWidth;
    windowHeight = pictureHeight;
    if (longer <= maxPictureSide) return;
    // Both sides are scaled by the same ratio in 64 bits: 5120 x 2880 gives 4096 x 2304.
    windowWidth = int32_t(int64_t{pictureWidth} * maxPictureSide / longer);
    windowHeight = int32_t(int64_t{pictureHeight} * maxPictureSide / longer);
    // A thin picture can scale a side to 0: 16384 x 1 gives 4096 x 0, clamped here to 1.
    if (windowWidth < 1) windowWidth = 1;
    if (windowHeight < 1) windowHeight = 1;
}

DecodedPicture decodePicture(const std::vector<uint8_t> &file, const std::string &subject) {
    DecodedPicture decoded;
    const PictureHeader header = readPictureHeader(file, subject);
    if (!header.status.ok()) {
        decoded.status = header.status;
        return decoded;
    }
    // The header is already within the limits; a BMP, TGA or PNG cut short is caught here before
    // decoding would draw it black or allocate what a chunk claims.
    if (pixelDataEndsEarly(file)) {
        decoded.status = Status{StatusCode::pictureUndecodable, subject, describeDecoderFailure(file, "")};
        return decoded;
    }
    // The picture is sized from width and height as they stand after decodeRgba, which is expected
    // to leave 4 bytes per pixel in rgba.
    int width = header.width;
    int height = header.height;
    std::vector<uint8_t> rgba;
    std::string reason;
    if (!decodeRgba(file, width, height, rgba, reason)) {
        decoded.status = Status{StatusCode::pictureUndecodable, subject, describeDecoderFailure(file, reason)};
        return decoded;
    }
    Picture &picture = decoded.picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    // Each pixel's four bytes are R, G, B and A, flattened over white.
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = overWhite(&rgba[i * 4]);
    return decoded;
}

Picture fitPicture(const Picture &picture, int32_t width, int32_t height) {
    Picture window;
    window.width = width;
    window.height = height;
    window.pixels.resize(size_t(width) * size_t(height));
    // coverAndCentre picks the part of the picture that fills the window's shape, and
    // drawPictureView area-averages it into each window pixel.
    drawPictureView(picture.pixels.data(), picture.width, picture.height,
                    coverAndCentre(picture.width, picture.height, width, height), window.pixels.data(), width, height);
    return window;
}

}  // namespace pixelate::tools
