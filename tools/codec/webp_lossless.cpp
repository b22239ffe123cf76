#include "webp_lossless.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "bit_writer.h"
#include "huffman.h"

namespace pixelate::codec {

namespace {

constexpr int32_t stripRows = 64;  // rows per strip: the unit of work of a thread
constexpr int64_t maxCopy = 4096;  // the longest backward reference
constexpr int64_t minCopy = 3;     // shorter runs are written as literals
constexpr size_t greenCodes = 256 + 24;  // green values, then the 24 length prefixes
constexpr size_t colourCodes = 256;
constexpr size_t distanceCodes = 40;
constexpr uint32_t previousPixelDistance = 2;  // distance code 2 is (1, 0): the pixel before
constexpr uint32_t predictorBits = 9;          // one predictor per 512 x 512 tile
constexpr uint32_t gradientPredictor = 12;     // clamp(left + top - top-left), per channel

enum Transform : uint32_t { predictorTransform = 0, subtractGreenTransform = 2 };

// The order in which a code lists the code lengths' own code lengths (RFC 9649, "Normal Code Length Code").
constexpr uint8_t codeLengthOrder[19] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The bits written so far, the last byte padded.
LosslessImage::Bits takeBits(BitWriter &out) {
    out.padToByte();
    return LosslessImage::Bits{std::move(out.bytes()), out.count()};
}

// A length or distance as a prefix code and extra bits (RFC 9649, "LZ77 Prefix Coding").
struct Prefix {
    uint32_t code;
    int extraBits;
    uint32_t extraValue;
};

Prefix prefixOf(uint32_t value) {
    const uint32_t offset = value - 1;
    if (offset < 4) return Prefix{offset, 0, 0};
    int highest = 0;
    while ((offset >> (highest + 1)) != 0) ++highest;
    const uint32_t second = (offset >> (highest - 1)) & 1;
    const int extraBits = highest - 1;
    return Prefix{uint32_t(2 * highest) + second, extraBits, offset & ((1u << extraBits) - 1)};
}

struct Histograms {
    std::array<uint32_t, greenCodes> green{};
    std::array<uint32_t, colourCodes> red{};
    std::array<uint32_t, colourCodes> blue{};
    std::array<uint32_t, colourCodes> alpha{};
    std::array<uint32_t, distanceCodes> distance{};

    void add(const Histograms &other) {
        for (size_t i = 0; i < greenCodes; ++i) green[i] += other.green[i];
        for (size_t i = 0; i < colourCodes; ++i) {
            red[i] += other.red[i];
            blue[i] += other.blue[i];
            alpha[i] += other.alpha[i];
        }
        for (size_t i = 0; i < distanceCodes; ++i) distance[i] += other.distance[i];
    }
};

struct HuffmanCode {
    std::vector<uint8_t> lengths;  // 0 for a code of one symbol, which takes no bits
    std::vector<uint16_t> codes;
};

struct Codes {
    HuffmanCode green, red, blue, alpha, distance;
};

// Writes the code for the frequencies and returns it (RFC 9649, "Decoding and Building the Prefix Codes"):
// at most two symbols below 256 take the simple form; a lone symbol then takes no bits at all.
HuffmanCode writeCode(BitWriter &out, const uint32_t *frequencies, size_t alphabet) {
    std::vector<uint32_t> counts(frequencies, frequencies + alphabet);
    std::vector<size_t> used;
    for (size_t s = 0; s < alphabet; ++s)
        if (counts[s] > 0) used.push_back(s);
    HuffmanCode code;
    code.lengths.assign(alphabet, 0);
    if (used.size() <= 2 && (used.empty() || used.back() < 256)) {
        if (used.empty()) used.push_back(0);
        out.put(1, 1);  // the short form
        out.put(uint32_t(used.size() - 1), 1);
        if (used[0] < 2) {
            out.put(0, 1);
            out.put(uint32_t(used[0]), 1);
        } else {
            out.put(1, 1);
            out.put(uint32_t(used[0]), 8);
        }
        if (used.size() == 2) {
            out.put(uint32_t(used[1]), 8);
            code.lengths[used[0]] = 1;
            code.lengths[used[1]] = 1;
        }
        code.codes = canonicalCodes(code.lengths);
        return code;
    }
    code.lengths = codeLengths(counts, 15);
    code.codes = canonicalCodes(code.lengths);

    const std::vector<CodeLengthSymbol> runs = codeLengthRuns(code.lengths);
    std::vector<uint32_t> lengthCounts(19, 0);
    for (const CodeLengthSymbol &run : runs) ++lengthCounts[run.code];
    useTwoCodesAtLeast(lengthCounts);
    const std::vector<uint8_t> lengthLengths = codeLengths(lengthCounts, 7);
    const std::vector<uint16_t> lengthCodes = canonicalCodes(lengthLengths);
    size_t listed = 19;
    while (listed > 4 && lengthLengths[codeLengthOrder[listed - 1]] == 0) --listed;

    out.put(0, 1);  // the normal form
    out.put(uint32_t(listed - 4), 4);
    for (size_t i = 0; i < listed; ++i) out.put(lengthLengths[codeLengthOrder[i]], 3);
    out.put(0, 1);  // every symbol's length follows
    for (const CodeLengthSymbol &run : runs) {
        out.put(lengthCodes[run.code], lengthLengths[run.code]);
        if (run.code == 16) out.put(run.extra, 2);
        if (run.code == 17) out.put(run.extra, 3);
        if (run.code == 18) out.put(run.extra, 7);
    }
    return code;
}

uint32_t subtractGreen(uint32_t pixel) {
    const uint32_t green = (pixel >> 8) & 0xff;
    const uint32_t red = ((pixel >> 16) - green) & 0xff;
    const uint32_t blue = (pixel - green) & 0xff;
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}

// a - b in each channel, modulo 256.
uint32_t channelDifference(uint32_t a, uint32_t b) {
    const uint32_t alphaGreen = (a | 0x00ff00ffu) - (b & 0xff00ff00u);
    const uint32_t redBlue = (a | 0xff00ff00u) - (b & 0x00ff00ffu);
    return (alphaGreen & 0xff00ff00u) | (redBlue & 0x00ff00ffu);
}

uint32_t clampedGradient(uint32_t left, uint32_t top, uint32_t topLeft) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int value = int((left >> shift) & 0xff) + int((top >> shift) & 0xff) - int((topLeft >> shift) & 0xff);
        out |= uint32_t(std::clamp(value, 0, 255)) << shift;
    }
    return out;
}

// Literals and copies of the pixel before: a value repeated minCopy times or more
// after its literal becomes copies.
template <class Out>
class RunCoder {
public:
    explicit RunCoder(Out &out) : out_(out) {}

    void push(uint32_t residual) {
        if (any_ && residual == last_) {
            ++run_;
            return;
        }
        flush();
        out_.literal(residual);
        last_ = residual;
        any_ = true;
    }
    // count more of a residual, count >= 1.
    void pushMany(uint32_t residual, int64_t count) {
        push(residual);
        run_ += count - 1;
    }

    void flush() {
        if (run_ < minCopy) {
            for (; run_ > 0; --run_) out_.literal(last_);
            return;
        }
        for (; run_ > 0; run_ -= std::min(run_, maxCopy)) out_.copy(uint32_t(std::min(run_, maxCopy)));
    }

private:
    Out &out_;
    uint32_t last_ = 0;
    bool any_ = false;
    int64_t run_ = 0;
};

struct Picture {
    const uint32_t *pixels;
    size_t stride;
    int32_t width;
    int32_t height;
    const uint32_t *row(int32_t y) const { return pixels + size_t(y) * stride; }
};

// The residuals of rows y0 to y1 through out. The strip's first pixel is always a literal.
template <class Out>
void encodeStrip(const Picture &picture, int32_t y0, int32_t y1, std::vector<uint32_t> &aboveRow,
                 std::vector<uint32_t> &currentRow, Out &out) {
    const int32_t width = picture.width;
    uint32_t *above = aboveRow.data();
    uint32_t *current = currentRow.data();
    if (y0 > 0)
        for (int32_t x = 0; x < width; ++x) above[x] = subtractGreen(picture.row(y0 - 1)[x]);
    RunCoder<Out> coder(out);
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t *source = picture.row(y);
        // A row equal to the one above predicts itself exactly: a row of zeros.
        if (y > 0 && std::memcmp(source, picture.row(y - 1), size_t(width) * sizeof(uint32_t)) == 0) {
            coder.pushMany(0, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) current[x] = subtractGreen(source[x]);
        if (y == 0) {
            coder.push(channelDifference(current[0], 0xff000000u));
            for (int32_t x = 1; x < width; ++x) coder.push(channelDifference(current[x], current[x - 1]));
        } else {
            coder.push(channelDifference(current[0], above[0]));
            for (int32_t x = 1; x < width; ++x)
                coder.push(channelDifference(current[x], clampedGradient(current[x - 1], above[x], above[x - 1])));
        }
        std::swap(above, current);
    }
    coder.flush();
}

struct Counter {
    Histograms &histograms;
    void literal(uint32_t residual) {
        ++histograms.green[(residual >> 8) & 0xff];
        ++histograms.red[(residual >> 16) & 0xff];
        ++histograms.blue[residual & 0xff];
        ++histograms.alpha[residual >> 24];
    }
    void copy(uint32_t length) {
        ++histograms.green[256 + prefixOf(length).code];
        ++histograms.distance[prefixOf(previousPixelDistance).code];
    }
};

struct Writer {
    const Codes &codes;
    BitWriter &out;
    void symbol(const HuffmanCode &code, uint32_t value) { out.put(code.codes[value], code.lengths[value]); }
    void literal(uint32_t residual) {
        symbol(codes.green, (residual >> 8) & 0xff);
        symbol(codes.red, (residual >> 16) & 0xff);
        symbol(codes.blue, residual & 0xff);
        symbol(codes.alpha, residual >> 24);
    }
    void copy(uint32_t length) {
        const Prefix lengthPrefix = prefixOf(length);
        symbol(codes.green, 256 + lengthPrefix.code);
        out.put(lengthPrefix.extraValue, lengthPrefix.extraBits);
        const Prefix distancePrefix = prefixOf(previousPixelDistance);
        symbol(codes.distance, distancePrefix.code);
        out.put(distancePrefix.extraValue, distancePrefix.extraBits);
    }
};

// work() on count threads, this one among them, as many as the system gives; the
// first exception a thread met is thrown here once all are done.
void onThreads(int count, const std::function<void()> &work) {
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto guarded = [&] {
        try {
            work();
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < count; ++i) {
        try {
            threads.emplace_back(guarded);
        } catch (const std::system_error &) {
            break;  // fewer threads do the same work
        }
    }
    guarded();
    for (std::thread &thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

// RFC 9649: the header ("RIFF Header" of the lossless bitstream), the subtract-green and
// predictor transforms ("Transforms"), and one set of prefix codes ("Entropy Code").
void writeHeader(BitWriter &out, int32_t width, int32_t height) {
    out.put(0x2f, 8);  // the signature
    out.put(uint32_t(width - 1), 14);
    out.put(uint32_t(height - 1), 14);
    out.put(0, 1);  // no alpha
    out.put(0, 3);  // version 0
    out.put(1, 1);
    out.put(subtractGreenTransform, 2);
    out.put(1, 1);
    out.put(predictorTransform, 2);
    out.put(predictorBits - 2, 3);
    // The predictor of every tile: an image whose codes each have one symbol, so its
    // pixels take no bits.
    out.put(0, 1);  // no colour cache
    std::array<uint32_t, greenCodes> greenCounts{};
    greenCounts[gradientPredictor] = 1;
    writeCode(out, greenCounts.data(), greenCodes);
    const uint32_t zeroAlone[1] = {1};
    for (int code = 0; code < 4; ++code) writeCode(out, zeroAlone, 1);  // red, blue, alpha, distance
    out.put(0, 1);  // no more transforms
    out.put(0, 1);  // no colour cache
    out.put(0, 1);  // one set of codes for the whole image
}

}  // namespace

LosslessImage::LosslessImage(const uint32_t *pixels, size_t stride, int32_t width, int32_t height, int threads,
                             const std::function<bool()> &keepGoing) {
    const Picture picture{pixels, stride, width, height};
    const size_t rowLength = size_t(width);
    const int32_t strips = (height + stripRows - 1) / stripRows;
    const int workers = std::max(1, std::min(threads, int(strips)));
    std::atomic<bool> stopped{false};

    // Pass 1: what the residuals are, to choose the codes.
    Histograms histograms;
    std::mutex histogramsMutex;
    std::atomic<int32_t> nextStrip{0};
    onThreads(workers, [&] {
        Histograms own;
        Counter counter{own};
        std::vector<uint32_t> above(rowLength), current(rowLength);
        for (int32_t strip = nextStrip++; strip < strips && !stopped; strip = nextStrip++) {
            if (!keepGoing()) {
                stopped = true;
                break;
            }
            encodeStrip(picture, strip * stripRows, std::min(height, (strip + 1) * stripRows), above, current, counter);
        }
        std::lock_guard<std::mutex> lock(histogramsMutex);
        histograms.add(own);
    });
    if (stopped) return;

    BitWriter header;
    writeHeader(header, width, height);
    Codes codes;
    codes.green = writeCode(header, histograms.green.data(), greenCodes);
    codes.red = writeCode(header, histograms.red.data(), colourCodes);
    codes.blue = writeCode(header, histograms.blue.data(), colourCodes);
    codes.alpha = writeCode(header, histograms.alpha.data(), colourCodes);
    codes.distance = writeCode(header, histograms.distance.data(), distanceCodes);
    parts_.resize(size_t(strips) + 1);
    parts_[0] = takeBits(header);

    // Pass 2: the same residuals, written with the codes.
    nextStrip = 0;
    onThreads(workers, [&] {
        std::vector<uint32_t> above(rowLength), current(rowLength);
        for (int32_t strip = nextStrip++; strip < strips && !stopped; strip = nextStrip++) {
            if (!keepGoing()) {
                stopped = true;
                break;
            }
            BitWriter out;
            Writer writer{codes, out};
            encodeStrip(picture, strip * stripRows, std::min(height, (strip + 1) * stripRows), above, current, writer);
            parts_[size_t(strip) + 1] = takeBits(out);
        }
    });
    if (stopped) return;
    for (const Bits &part : parts_) bits_ += part.count;
    ok_ = true;
}

void LosslessImage::writeTo(const std::function<void(const uint8_t *bytes, size_t size)> &sink) const {
    constexpr size_t pieceSize = 65536;
    std::vector<uint8_t> piece;
    piece.reserve(pieceSize);
    auto emit = [&](uint8_t byte) {
        piece.push_back(byte);
        if (piece.size() == pieceSize) {
            sink(piece.data(), piece.size());
            piece.clear();
        }
    };
    // pending holds pendingCount < 8 bits not yet written.
    uint64_t pending = 0;
    int pendingCount = 0;
    for (const Bits &part : parts_) {
        const size_t whole = size_t(part.count / 8);
        if (pendingCount == 0) {
            for (size_t i = 0; i < whole; ++i) emit(part.bytes[i]);
        } else {
            for (size_t i = 0; i < whole; ++i) {
                pending |= uint64_t(part.bytes[i]) << pendingCount;
                emit(uint8_t(pending));
                pending >>= 8;
            }
        }
        const int rest = int(part.count % 8);
        if (rest == 0) continue;
        pending |= uint64_t(part.bytes[whole] & ((1u << rest) - 1)) << pendingCount;
        pendingCount += rest;
        if (pendingCount >= 8) {
            emit(uint8_t(pending));
            pending >>= 8;
            pendingCount -= 8;
        }
    }
    if (pendingCount > 0) emit(uint8_t(pending));
    if (!piece.empty()) sink(piece.data(), piece.size());
}

}  // namespace pixelate::codec
