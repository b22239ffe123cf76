#!/usr/bin/env python3
"""Writes the picture fuzzer's seed corpus, with the standard library, and cjpeg (Debian's
libjpeg-turbo-progs) for the JPEGs that are encoded as cameras and editors encode them.

  make_pictures.py FOLDER           the seeds: small valid pictures of every accepted
                                    format and variant, and odd ones that decoders
                                    fail on (lying lengths, impossible scans, frames
                                    past the screen, headers claiming 2^31 rows)
  make_pictures.py --large FOLDER   the largest valid pictures (8192 x 4096), for
                                    measuring what decoding takes
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

W, H = 12, 7


def colour(x, y):
    return ((x * 40) & 255, (y * 60) & 255, ((x + y) * 20) & 255)


# PNG ---------------------------------------------------------------------------

def chunk(kind, body, length=None):
    size = len(body) if length is None else length
    return struct.pack(">I", size) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def scattered_index(x, y, entries):
    """A palette index that looks like a photo's: mostly smooth, with noise, so it compresses as one does."""
    noise = (x * 7919 + y * 104729) * 2654435761 >> 13 & 15
    return (x + y * 2 + noise) % entries


def png_samples(x, y, colour_type, depth, entries=4):
    r, g, b = colour(x, y)
    if colour_type == 3:
        return [(x + y) % 4 if entries == 4 else scattered_index(x, y, entries)]
    grey = (r + g + b) // 3
    values = {0: [grey], 2: [r, g, b], 4: [grey, x * 20 & 255], 6: [r, g, b, y * 30 & 255]}[colour_type]
    if depth == 16:
        return [v * 257 for v in values]
    if depth < 8:
        return [v >> (8 - depth) for v in values]
    return values


def png_row(xs, y, colour_type, depth, zero, entries=4):
    samples = [] if zero else [s for x in xs for s in png_samples(x, y, colour_type, depth, entries)]
    if zero:
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
        return b"\0" + bytes((len(xs) * channels * depth + 7) // 8)
    if depth == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return b"\0" + bytes(samples)
    bits, count, out = 0, 0, bytearray()
    for s in samples:
        bits = (bits << depth) | s
        count += depth
        if count == 8:
            out.append(bits)
            bits, count = 0, 0
    if count:
        out.append(bits << (8 - count))
    return b"\0" + bytes(out)


def png(w, h, colour_type=2, depth=8, interlace=0, extra=b"", zero=False, header_depth=None, entries=4, listed=None):
    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs = list(range(x0, w, dx))
            if xs:
                raw += b"".join(png_row(xs, y, colour_type, depth, zero, entries) for y in range(y0, h, dy))
    else:
        raw = b"".join(png_row(list(range(w)), y, colour_type, depth, zero, entries) for y in range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, header_depth or depth, colour_type, 0, 0, interlace)
    listed = entries if listed is None else listed
    palette = chunk(b"PLTE", bytes(c for i in range(listed) for c in colour(i, i))) if colour_type == 3 else b""
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + palette + extra + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# BMP and TGA -------------------------------------------------------------------

def bmp(w, h, bits=24, top_down=False, claimed_height=None, compression=0, body=None, listed=None):
    palette = b""
    if bits <= 8:
        palette = b"".join(bytes((*colour(i, i)[::-1], 0)) for i in range(listed or 1 << bits))
    stride = (w * bits + 31) // 32 * 4
    if body is None:
        rows = []
        for y in range(h):
            if bits == 32:
                row = b"".join(bytes((*colour(x, y)[::-1], 255)) for x in range(w))
            elif bits == 24:
                row = b"".join(bytes(colour(x, y)[::-1]) for x in range(w))
            elif bits == 16:
                row = b"".join(struct.pack("<H", (x * 3 & 31) << 10 | (y * 4 & 31) << 5) for x in range(w))
            else:
                row = bytes(((x + y) % (1 << bits)) for x in range(w)) if bits == 8 else bytes((w * bits + 7) // 8)
            rows.append(row.ljust(stride, b"\0"))
        body = b"".join(rows if top_down else reversed(rows))
    height = claimed_height if claimed_height is not None else (-h if top_down else h)
    info = struct.pack("<IiiHHIIiiII", 40, w, height, 1, bits, compression, len(body), 2835, 2835, listed or 0, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + palette + body


def tga(w, h, rle=False, top_down=True, mapped=False, map_length=4, bits=24):
    descriptor = 0x20 if top_down else 0
    image_type = (9 if mapped else 10) if rle else (1 if mapped else 2)
    colour_map = b"".join(bytes(colour(i, i)[::-1]) for i in range(map_length)) if mapped else b""
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if mapped else 0, image_type, 0, map_length if mapped else 0,
                         24 if mapped else 0, 0, 0, w, h, 8 if mapped else bits, descriptor)
    pixels = []
    for y in range(h):
        for x in range(w):
            if mapped:
                pixels.append(bytes([(x + y) % (map_length + 2)]))  # some indices past the map
            elif bits == 32:
                pixels.append(bytes((*colour(x, y)[::-1], 128)))
            else:
                pixels.append(bytes(colour(x, y)[::-1]))
    if rle:
        body = b"".join(bytes([0x80 | 2]) + p for p in pixels[::3])  # runs of three, whatever the count
    else:
        body = b"".join(pixels)
    return header + colour_map + body


# GIF ---------------------------------------------------------------------------

def lzw_uncompressed(indices, code_size=2):
    # A clear code before every code, so the code width never grows: valid, not packed.
    clear, end = 1 << code_size, (1 << code_size) + 1
    width = code_size + 1
    bits, count, out = 0, 0, bytearray()
    for code in [c for i in indices for c in (clear, i)] + [end]:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes([code_size]) + b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255]
                                         for i in range(0, len(out), 255)) + b"\0"


def gif(w, h, frames, transparent=None, interlaced=False):
    palette = b"".join(bytes(colour(i, i)) for i in range(4))
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x81, 0, 0) + palette
    for left, top, fw, fh in frames:
        flags = 1 if transparent is not None else 0
        out += b"\x21\xf9\x04" + bytes([flags]) + b"\x0a\x00" + bytes([transparent or 0]) + b"\0"
        out += b"\x2c" + struct.pack("<HHHHB", left, top, fw, fh, 0x40 if interlaced else 0)
        out += lzw_uncompressed([(x + y) % 4 for y in range(fh) for x in range(fw)])
    return out + b"\x3b"


# JPEG --------------------------------------------------------------------------

def segment(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def jpeg(w, h, components=1, progressive=False, sampling=0x11, scan=None):
    """Every block flat: each DC difference 0 and each block ended at once, both a one-bit
    code "0" (the only code of each table), so the scan is a run of zero bits."""
    one_code = bytes([1] + [0] * 15) + b"\x00"
    dqt = segment(0xDB, b"\x00" + b"\x01" * 64)
    ids = list(range(1, components + 1))
    sof_body = struct.pack(">BHHB", 8, h, w, components) + b"".join(
        bytes([i, sampling if i == 1 else 0x11, 0]) for i in ids)
    sof = segment(0xC2 if progressive else 0xC0, sof_body)
    dht = segment(0xC4, b"\x00" + one_code + b"\x10" + one_code)
    hs = max(sampling >> 4, 1) if components > 1 else 1
    vs = max(sampling & 15, 1) if components > 1 else 1
    mcus = ((w + 8 * hs - 1) // (8 * hs)) * ((h + 8 * vs - 1) // (8 * vs))
    blocks = mcus * (hs * vs + components - 1)
    if progressive:
        spectral = scan or (0, 0, 0)
        sos = segment(0xDA, bytes([components]) + b"".join(bytes([i, 0x00]) for i in ids) + bytes(spectral))
        data = bytes((blocks + 7) // 8)
    else:
        sos = segment(0xDA, bytes([components]) + b"".join(bytes([i, 0x00]) for i in ids) + b"\x00\x3f\x00")
        data = bytes((2 * blocks + 7) // 8)
    return b"\xff\xd8" + dqt + sof + dht + sos + data + b"\xff\xd9"


def jpeg_scans_only(w, h):
    """A progressive grey JPEG up to its DC scan's header: no coded data, no end marker."""
    whole = jpeg(w, h, 1, progressive=True)
    scan = whole.index(b"\xff\xda")
    return whole[:scan + 2 + struct.unpack(">H", whole[scan + 2:scan + 4])[0]]


# The corpus --------------------------------------------------------------------

def seeds():
    valid = {
        "png-rgb.png": png(W, H),
        "png-rgba.png": png(W, H, 6),
        "png-grey.png": png(W, H, 0),
        "png-grey-alpha.png": png(W, H, 4),
        "png-grey-1bit.png": png(W, H, 0, 1),
        "png-palette.png": png(W, H, 3),
        "png-palette-2bit-trns.png": png(W, H, 3, 2, extra=chunk(b"tRNS", b"\x00\x80")),
        "png-rgb-trns.png": png(W, H, 2, extra=chunk(b"tRNS", b"\x00\x28\x00\x3c\x00\x14")),
        "png-rgba-16bit.png": png(W, H, 6, 16),
        "png-interlaced.png": png(W, H, 2, 8, 1),
        "png-interlaced-16bit.png": png(W, H, 6, 16, 1),
        "png-interlaced-palette-4bit.png": png(W, H, 3, 4, 1),
        "bmp-24.bmp": bmp(W, H),
        "bmp-32-top-down.bmp": bmp(W, H, 32, top_down=True),
        "bmp-16.bmp": bmp(W, H, 16),
        "bmp-8-palette.bmp": bmp(W, H, 8),
        "bmp-1-bit.bmp": bmp(W, H, 1),
        "bmp-rle8.bmp": bmp(W, H, 8, compression=1,
                            body=b"".join(bytes([W, y % 256, 0, 0]) for y in range(H)) + b"\x00\x01"),
        "tga-24.tga": tga(W, H),
        "tga-32-bottom-up.tga": tga(W, H, bits=32, top_down=False),
        "tga-rle.tga": tga(W, H, rle=True),
        "tga-mapped.tga": tga(W, H, mapped=True),
        "gif-one-frame.gif": gif(W, H, [(0, 0, W, H)]),
        "gif-frames-transparent.gif": gif(W, H, [(0, 0, W, H), (2, 1, 4, 3)], transparent=1),
        "gif-interlaced.gif": gif(W, H, [(0, 0, W, H)], interlaced=True),
        "jpeg-grey.jpg": jpeg(W, H),
        "jpeg-colour-420.jpg": jpeg(W, H, 3, sampling=0x22),
        "jpeg-progressive.jpg": jpeg(W, H, 3, progressive=True),
        # Of a size that takes the decoders past their first rows and codes: a few KB each.
        "large-seed-png-interlaced-palette-trns.png": png(96, 72, 3, 8, 1, entries=200,
                                                          extra=chunk(b"tRNS", bytes(range(0, 256, 4)))),
        "large-seed-png-rgba.png": png(128, 96, 6),
        "large-seed-bmp-24-bottom-up.bmp": bmp(64, 48),
        "large-seed-bmp-32-top-down.bmp": bmp(64, 48, 32, top_down=True),
        "large-seed-tga-rle.tga": tga(64, 48, rle=True),
        "large-seed-gif-animated.gif": gif(64, 48, [(0, 0, 64, 48), (8, 8, 32, 24), (16, 4, 40, 40)], transparent=1),
    }
    good = png(W, H)
    odd = {
        "empty.png": b"",
        "png-truncated.png": good[:45],
        # An IDAT that claims 2^30 - 1 bytes and holds a handful.
        "png-idat-length-lies.png": good[:33] + chunk(b"IDAT", zlib.compress(b"\0" * 40), 0x3FFFFFFF),
        "png-chunk-longer-than-file.png": good[:33] + chunk(b"tEXt", b"a\0b", 0x7FFFFFF0) + good[33:],
        "png-interlaced-16bit-palette.png": png(W, H, 3, 8, 1, header_depth=16),
        "png-header-4096.png": png(4096, 1, zero=True),
        "png-header-beyond.png": png(8, 8)[:16] + struct.pack(">II", 5000, 5000) + png(8, 8)[24:],
        "png-bad-crc.png": good[:29] + b"\0\0\0\0" + good[33:],
        "jpeg-progressive-impossible-scan.jpg": jpeg(W, H, 3, progressive=True, scan=(0, 200, 0x0F)),
        "jpeg-progressive-ac-first.jpg": jpeg(W, H, 1, progressive=True, scan=(1, 63, 0x00)),
        "jpeg-sampling-zero.jpg": jpeg(W, H, 3, sampling=0x00),
        "jpeg-truncated.jpg": jpeg(W, H, 3)[:-30],
        "gif-frame-past-screen.gif": gif(W, H, [(0, 0, W, H), (W - 3, H - 2, W, H)]),
        "gif-frame-larger-than-screen.gif": gif(4, 4, [(0, 0, W, H)]),
        "gif-lzw-code-size-12.gif": gif(W, H, [(0, 0, W, H)])[:0] + b"GIF89a" + struct.pack("<HHBBB", W, H, 0x81, 0, 0)
        + bytes(12) + b"\x2c" + struct.pack("<HHHHB", 0, 0, W, H, 0) + b"\x0c\x02\xff\xff\x00\x3b",
        "bmp-rows-2-31.bmp": bmp(1, 1, claimed_height=-(1 << 31)),
        "bmp-rows-2-31-minus-1.bmp": bmp(1, 1, claimed_height=(1 << 31) - 1),
        "bmp-rle8-past-end.bmp": bmp(W, H, 8, compression=1, body=b"\xff\x05" * 40 + b"\x00\x02\xff\xff" + b"\x00\x01"),
        "tga-rle-truncated.tga": tga(W, H, rle=True)[:-20],
        # A DC scan and 255 refinement scans of the whole band over 16384 x 2048, each
        # scan one zero byte (the decoder reads zeros past it) and the AC table's one code
        # a run of 16383 empty blocks: 3 KB that take the decoder 8 Gi coefficient steps.
        "jpeg-refinement-scans-16384x2048.jpg": jpeg_scans_only(16384, 2048) + b"\0"
        + segment(0xC4, b"\x11" + bytes([1] + [0] * 15) + b"\xe0")
        + (segment(0xDA, b"\x01\x01\x01\x01\x3f\x10") + b"\0") * 255 + b"\xff\xd9",
        # Pixels naming palette entries past those the file lists: decoded as opaque black.
        "png-palette-past-plte.png": png(W, H, 3, entries=200, listed=1),
        "png-interlaced-palette-past-plte.png": png(W, H, 3, 8, 1, entries=200, listed=1),
        "bmp-palette-past-table.bmp": bmp(W, H, 8, listed=2),
        "tga-map-index-past-map.tga": tga(W, H, mapped=True, map_length=2),
    }
    return {**valid, **odd}


# Encoded JPEGs: real Huffman tables, AC coefficients, chroma subsampling, restart
# markers, and the progressive scans (spectral selection, then successive approximation)
# that cameras and image editors write; a few KB each.
ENCODED_JPEGS = {
    "large-seed-jpeg-baseline.jpg": ["-quality", "85"],
    "large-seed-jpeg-progressive.jpg": ["-quality", "85", "-progressive"],
    "large-seed-jpeg-progressive-grey.jpg": ["-grayscale", "-progressive"],
    "large-seed-jpeg-444-restarts.jpg": ["-sample", "1x1", "-restart", "3"],
    "large-seed-jpeg-422-optimised.jpg": ["-sample", "2x1", "-optimize"],
}


def photo_ppm(w, h):
    """A PPM with detail at every scale, as a photo has: gradients, rings, an edge and noise."""
    seed = 1
    pixels = bytearray()
    for y in range(h):
        for x in range(w):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = (seed >> 16) & 7
            ring = ((x - w * 3 // 5) ** 2 + (y - h * 2 // 5) ** 2) // 40 & 1
            edge = 70 if x > w // 4 and y > h // 2 else 0
            pixels += bytes([(x * 255 // w + noise) & 255, (y * 255 // h + ring * 90 + noise) & 255,
                             (255 - x * 200 // w + edge) & 255])
    return b"P6 %d %d 255\n" % (w, h) + bytes(pixels)


def encoded_jpegs():
    if shutil.which("cjpeg") is None:
        sys.exit("the encoded JPEG seeds need cjpeg: apt-get install libjpeg-turbo-progs")
    photo = photo_ppm(128, 96)
    return {name: subprocess.run(["cjpeg", *options], input=photo, capture_output=True, check=True).stdout
            for name, options in ENCODED_JPEGS.items()}


def large():
    w, h = 8192, 4096
    return {
        "large-rgba-16bit.png": png(w, h, 6, 16, zero=True),
        "large-rgba-16bit-interlaced.png": png(w, h, 6, 16, 1, zero=True),
        "large.bmp": bmp(w, h, 32, body=bytes(w * h * 4)),
        "large-progressive.jpg": jpeg(w, h, 3, progressive=True),
        "large-colour.jpg": jpeg(w, h, 3, sampling=0x22),
        "large.gif": gif(w, h, [(0, 0, 1, 1)]),
    }


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--large":
        pictures, folder = large(), sys.argv[2]
    elif len(sys.argv) == 2:
        pictures, folder = {**seeds(), **encoded_jpegs()}, sys.argv[1]
    else:
        sys.exit(__doc__)
    os.makedirs(folder, exist_ok=True)
    for name, data in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
