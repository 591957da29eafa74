#!/usr/bin/env python3
"""Writes the bitmaps of the renderer's fixture modules, pixel by pixel.

Usage: render_bitmaps.py OUT_DIR VARIANT
VARIANT is one of: good, bad_depth (the needle a 4-bit bitmap), bad_size
(the bright patch 4097 pixels wide). Writes OUT_DIR/0x<ID>.bmp for every
bitmap and OUT_DIR/bitmaps.rc naming them as BITMAP resources. The colours
are those render_fixture.h states.
"""
import os
import struct
import sys


def bmp24(width, height, colour_at):
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += b"\0" * ((4 - len(row) % 4) % 4)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) + info + pixels


def bmp4(width, height):
    """A 4-bit bitmap, a depth the renderer does not draw."""
    palette = b"".join(struct.pack("<BBBB", v, v, v, 0) for v in range(0, 256, 16))
    stride = ((width * 4 + 31) // 32) * 4
    pixels = b"\x77" * (stride * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 54 + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def face(x, y):
    if (x, y) == (1, 1):
        return (0, 0, 0)  # the transparent colour
    if (x, y) == (2, 1):
        return (1, 0, 0)  # one step from it: drawn
    return (200, 200, 200)


def solid(colour):
    return lambda x, y: colour


def bitmaps(variant):
    found = {
        0x1000: bmp24(64, 48, face),
        0x1100: bmp24(8, 8, solid((255, 255, 0))),
        0x1300: bmp24(6, 6, solid((0, 255, 0))),
        0x1200: bmp24(26, 3, solid((255, 255, 255))),
        0x2000: bmp24(6, 6, solid((255, 0, 0))),
        0x2001: bmp24(6, 6, solid((0, 0, 255))),
        0x3000: bmp24(4, 4, solid((0, 128, 255))),
    }
    if variant == "bad_depth":
        found[0x1200] = bmp4(26, 3)
    elif variant == "bad_size":
        found[0x1100] = bmp24(4097, 1, solid((255, 255, 0)))
    elif variant != "good":
        sys.exit("render_bitmaps: unknown variant %s" % variant)
    return found


def write_if_changed(path, data):
    try:
        with open(path, "rb") as old:
            if old.read() == data:
                return
    except OSError:
        pass
    with open(path + ".tmp", "wb") as out:
        out.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: render_bitmaps.py OUT_DIR VARIANT")
    out_dir, variant = argv
    os.makedirs(out_dir, exist_ok=True)
    rc = ""
    for ident, data in sorted(bitmaps(variant).items()):
        name = "0x%X.bmp" % ident
        write_if_changed(os.path.join(out_dir, name), data)
        rc += '0x%X BITMAP "%s/%s"\n' % (ident, out_dir, name)
    write_if_changed(os.path.join(out_dir, "bitmaps.rc"), rc.encode())


if __name__ == "__main__":
    main(sys.argv[1:])
