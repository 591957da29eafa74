#!/usr/bin/env python3
"""Writes plain placeholder bitmaps of the right id, size and depth.

Usage: placeholder_bitmaps.py OUT_DIR ID:WIDTHxHEIGHT:DEPTH ...
Each bitmap becomes OUT_DIR/<ID>.bmp (the id as written, e.g. 0x1000.bmp):
an 8-bit bitmap with a 256-colour palette or a 24-bit bitmap, filled with a
mid grey inside a light frame (black is the host's transparent colour).
"""
import os
import struct
import sys


def fail(message):
    sys.stderr.write("placeholder_bitmaps: %s\n" % message)
    sys.exit(1)


def parse(spec):
    try:
        ident, size, depth = spec.split(":")
        width, height = (int(v) for v in size.lower().split("x"))
        depth = int(depth)
        int(ident, 16)
    except ValueError:
        fail("bad bitmap '%s': expected ID:WIDTHxHEIGHT:DEPTH" % spec)
    if width <= 0 or height <= 0 or width > 4096 or height > 4096:
        fail("bad size in '%s'" % spec)
    if depth not in (8, 24):
        fail("bad depth in '%s': 8 or 24" % spec)
    return ident, width, height, depth


def pixel_rows(width, height, depth):
    frame, fill = (2, 1) if depth == 8 else ((224, 224, 224), (128, 128, 128))
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            edge = x in (0, width - 1) or y in (0, height - 1)
            value = frame if edge else fill
            row += bytes([value]) if depth == 8 else bytes(value)
        row += b"\0" * ((4 - len(row) % 4) % 4)
        yield bytes(row)


def bitmap(width, height, depth):
    palette = b""
    if depth == 8:
        colours = [(0, 0, 0), (128, 128, 128), (224, 224, 224)] + [(0, 0, 0)] * 253
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    pixels = b"".join(pixel_rows(width, height, depth))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, 0, len(pixels),
                       2835, 2835, 256 if depth == 8 else 0, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def main(argv):
    if len(argv) < 2:
        fail("usage: placeholder_bitmaps.py OUT_DIR ID:WIDTHxHEIGHT:DEPTH ...")
    out_dir = argv[0]
    os.makedirs(out_dir, exist_ok=True)
    for spec in argv[1:]:
        ident, width, height, depth = parse(spec)
        path = os.path.join(out_dir, "%s.bmp" % ident)
        data = bitmap(width, height, depth)
        try:
            with open(path, "rb") as old:
                if old.read() == data:
                    continue
        except OSError:
            pass
        with open(path + ".tmp", "wb") as out:
            out.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main(sys.argv[1:])
