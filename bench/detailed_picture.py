#!/usr/bin/env python3
"""Writes a photo-like picture as a PNG: bench/detailed_picture.py WIDTH HEIGHT FILE.

Smooth shading in several directions, hard edges and three bits of noise in every
channel, the same bytes on every run (a fixed seed). A flat test card flatters a
lossless encoder; a screenshot or a photo does not, and this picture behaves like
one: a lossless WebP of it takes some 10 bits a pixel. Standard library only, a few
seconds at 4096 x 4096.
"""
import math
import random
import struct
import sys
import zlib


def profile(length, period, phase, amplitude, edges):
    """A wave of bytes from 0 to amplitude, with a step every `edges` pixels."""
    values = bytearray(length)
    for i in range(length):
        wave = 0.5 + 0.35 * math.sin(2 * math.pi * i / period + phase) + 0.15 * math.sin(2 * math.pi * i / (period / 7.3))
        step = 0.25 if (i // edges) % 2 else 0.0
        values[i] = int(amplitude * min(1.0, max(0.0, wave * 0.8 + step)))
    return bytes(values)


def main():
    width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(19)
    low_bits = bytes(v & 7 for v in range(256))
    channels = []
    for c in range(3):
        # Each term stays within 80, so three of them add up without a carry into the next byte.
        across = profile(width, 611 + 97 * c, c, 80, 173 + 31 * c)
        down = profile(height, 389 + 53 * c, 2 * c, 80, 251 - 17 * c)
        slant = profile(width + 2 * height, 277 + 41 * c, 3 * c, 80, 97 + 13 * c)
        channels.append((across, down, slant))
    rows = []
    for y in range(height):
        row = bytearray(3 * width)
        for c, (across, down, slant) in enumerate(channels):
            # A diagonal wave: the slanted profile read from an offset that moves with the row.
            shifted = slant[2 * y:2 * y + width]
            value = (int.from_bytes(across, "big") + int.from_bytes(shifted, "big") +
                     int.from_bytes(bytes([down[y]]) * width, "big"))
            noise = rng.randbytes(width).translate(low_bits)
            row[c::3] = (value ^ int.from_bytes(noise, "big")).to_bytes(width, "big")
        rows.append(b"\0" + bytes(row))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
