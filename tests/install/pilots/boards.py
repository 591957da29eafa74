#!/usr/bin/env python3
"""Writes the corpus aircraft's board pictures into a simulator folder.

    boards.py SIM

Each board is an uncompressed BMP as panel painters save them, drawn here
from a few rectangles so that the corpus stays text: pure black is the
see-through windshield, a row of small painted switches is the kind of
board a gauge must not be put over, and the rest is plain board.
"""
import pathlib
import struct
import sys


def bmp(width, height, depth, pixel):
    """The bytes of a bottom-up BMP; pixel(x, y) gives (r, g, b), y from the top."""
    palette = {}
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            if depth == 24:
                row += bytes((b, g, r))
            else:
                index = palette.setdefault((r, g, b), len(palette))
                if index > 255:
                    raise SystemExit(f"boards.py: more than 256 colours in an 8-bit board of {width}x{height}")
                row.append(index)
        row += b"\0" * (-len(row) % 4)
        rows.append(bytes(row))
    colours = b""
    if depth == 8:
        ordered = sorted(palette, key=palette.get)
        colours = b"".join(bytes((b, g, r, 0)) for r, g, b in ordered) + b"\0" * 4 * (256 - len(ordered))
    pixels = b"".join(rows)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, 0, len(pixels), 2835, 2835,
                       256 if depth == 8 else 0, 0)
    return header + info + colours + pixels


def boxes(background, *parts):
    """A pixel function: the first box (x0, y0, x1, y1, colour) holding the pixel, else the background."""
    def pixel(x, y):
        for x0, y0, x1, y1, colour in parts:
            if x0 <= x < x1 and y0 <= y < y1:
                return colour
        return background
    return pixel


BLACK = (0, 0, 0)
FRAME = (40, 40, 44)


def skarv(x, y):
    """The amphibian's board, 800 x 400: the windshield over the top, its
    frame, a painted row of ten toggle switches with their labels at the
    right, and the plain grey board below."""
    if y < 120:
        return FRAME if 392 <= x < 408 else BLACK   # the windshield and its centre post
    if y < 130:
        return FRAME
    if 140 <= y < 180 and 420 <= x < 780:
        slot = (x - 420) % 36
        if slot < 14 and 146 <= y < 166:
            return (230, 230, 220)                  # a toggle
        if slot < 20 and 170 <= y < 176:
            return (250, 210, 60)                   # its label
        return (24, 24, 28)                         # the switch row's strip
    return (128, 132, 128)


def cub(x, y):
    """The old trainer's wooden board, 480 x 150, its top corners cut away
    where the sky shows."""
    corner = 40
    if y < corner and (x < corner - y or x >= 480 - corner + y):
        return BLACK
    return (120, 78, 40) if (y // 6) % 2 else (128, 84, 44)


BOARDS = {
    "Aircraft/Tarn_Cub/panel/cub_panel.bmp": (480, 150, 24, cub),
    "Aircraft/Ostra_Trainer/panel/ostra_main.bmp": (640, 200, 8, boxes((70, 80, 92), (0, 0, 640, 6, FRAME))),
    "Aircraft/Ostra_Trainer/panel.IFR/ifr_main.bmp": (800, 240, 8, boxes((60, 62, 66), (0, 0, 800, 8, FRAME))),
    "Aircraft/Skarv/panel/skarv_panel.bmp": (800, 400, 8, skarv),
    "Aircraft/Merel_Tourer/panel/merel_main.bmp": (720, 260, 24, boxes((96, 96, 100), (0, 0, 720, 10, FRAME))),
}


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: boards.py SIM")
    sim = pathlib.Path(sys.argv[1])
    for relative, (width, height, depth, pixel) in BOARDS.items():
        path = sim / relative
        if not path.parent.is_dir():
            raise SystemExit(f"boards.py: {path.parent}: no such folder in the simulator's folder")
        path.write_bytes(bmp(width, height, depth, pixel))


if __name__ == "__main__":
    main()
