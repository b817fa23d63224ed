#!/usr/bin/env python3
"""Draws the editor's own artwork: the splash picture (420 x 262, a Windows
bitmap of 8 bits per pixel, uncompressed) and the 71 frames of the progress
window's animation (200 x 70 each, PNG). Run once; its output is committed
under Glossdesk/Forms/Artwork. Usage: make_artwork.py <output folder>"""

import os
import random
import struct
import sys
import zlib

# A 5 x 7 font of the letters the pictures use.
FONT = {
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    " ": ["00000"] * 7,
}


def splash(path):
    width, height = 420, 262
    # Palette: 0-191 the background's blues, 192 white, 193 the bubbles' amber,
    # 194 the amber's shade, 195 a pale blue.
    palette = []
    for i in range(192):
        t = i / 191
        palette.append((int(20 + 30 * t), int(40 + 90 * t), int(90 + 120 * t)))
    palette += [(255, 255, 255), (240, 170, 40), (170, 110, 20), (200, 220, 250)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    pixels = [[int(191 * (y / (height - 1))) for _ in range(width)] for y in range(height)]

    def rounded(x0, y0, x1, y1, r, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + r - x, 0, x - (x1 - 1 - r))
                dy = max(y0 + r - y, 0, y - (y1 - 1 - r))
                if dx * dx + dy * dy <= r * r:
                    pixels[y][x] = colour

    # Two speech bubbles, one over the other: a text and its translation.
    rounded(34, 30, 170, 100, 16, 194)
    rounded(30, 26, 166, 96, 16, 193)
    for y in range(96, 112):
        for x in range(60, 60 + (112 - y)):
            pixels[y][x] = 193
    rounded(110, 80, 250, 150, 16, 195)
    for y in range(150, 164):
        for x in range(220 - (164 - y), 220):
            pixels[y][x] = 195
    for row, x0 in ((48, 52), (64, 52), (100, 132), (116, 132)):
        for y in range(row, row + 6):
            for x in range(x0, x0 + 90):
                pixels[y][x] = 192 if x0 == 52 else 60

    def text(word, x, y, scale, colour):
        for letter in word:
            for r, bits in enumerate(FONT[letter]):
                for c, bit in enumerate(bits):
                    if bit == "1":
                        for yy in range(scale):
                            for xx in range(scale):
                                pixels[y + r * scale + yy][x + c * scale + xx] = colour
            x += 6 * scale

    text("GLOSSDESK", 30, 190, 6, 192)

    row_size = (width + 3) & ~3
    image = b"".join(bytes(pixels[y]) + b"\0" * (row_size - width) for y in reversed(range(height)))
    palette_bytes = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(palette_bytes)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette_bytes + image)


def png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def matrix(folder):
    # Columns of glyphs falling 4 pixels a frame over a path of 104 pixels, so
    # the first 26 frames (the ones the window plays) loop without a jump.
    width, height, frames, step, path = 200, 70, 71, 4, 104
    rng = random.Random(1)
    columns = [(x, rng.randrange(path)) for x in range(2, width - 5, 8)]
    glyphs = {}
    for x, _ in columns:
        for row in range(-4, 14):
            glyphs[(x, row)] = [[rng.random() < 0.55 for _ in range(5)] for _ in range(7)]
    for frame in range(frames):
        rows = [[(0, 0, 0)] * width for _ in range(height)]
        for x, phase in columns:
            head = (phase + frame * step) % path - 24
            for row in range(-4, 14):
                y0 = row * 9
                distance = head - y0
                if distance < 0 or distance > 40:
                    continue
                level = 1 - distance / 40
                colour = (int(200 * level ** 3), int(60 + 195 * level), int(60 * level ** 2))
                for gy, bits in enumerate(glyphs[(x, row)]):
                    for gx, bit in enumerate(bits):
                        y = y0 + gy
                        if bit and 0 <= y < height:
                            rows[y][x + gx] = colour
        png(os.path.join(folder, "%02d.png" % (frame + 1)), width, height, rows)


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "Matrix"), exist_ok=True)
    splash(os.path.join(out, "Splash.bmp"))
    matrix(os.path.join(out, "Matrix"))
