#!/usr/bin/env python3
"""Whether two pictures of one window show the same pixels in given boxes.

    same_pixels.py BEFORE.png AFTER.png X0,Y0,X1,Y1 ...

Each box runs from X0,Y0 up to X1,Y1 (not included). Exits 0 when every
box is the same in both, 1 naming the first box that is not and a pixel
that differs, 2 for a picture this reads not (8-bit RGB or RGBA, not
interlaced, as the host writes them) or a box outside it.
"""
import struct
import sys
import zlib


def fail(message, status=2):
    print(f"same_pixels.py: {message}", file=sys.stderr)
    sys.exit(status)


def read_png(path):
    try:
        data = open(path, "rb").read()
    except OSError as error:
        fail(f"{path}: cannot be read: {error.strerror}")
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG picture")
    at, header, chunks = 8, None, []
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    if header is None:
        fail(f"{path}: has no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}: only 8-bit RGB or RGBA is read")
    channels = 4 if colour == 6 else 3
    try:
        raw = zlib.decompress(b"".join(chunks))
    except zlib.error as error:
        fail(f"{path}: its pixels cannot be unpacked: {error}")
    stride = width * channels
    if len(raw) != height * (stride + 1):
        fail(f"{path}: holds {len(raw)} bytes of pixels, not {height * (stride + 1)}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                fail(f"{path}: row {y} has filter {kind}")
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def main():
    if len(sys.argv) < 4:
        fail("usage: same_pixels.py BEFORE.png AFTER.png X0,Y0,X1,Y1 ...")
    before, after = read_png(sys.argv[1]), read_png(sys.argv[2])
    width, height, channels, _ = before
    if after[:3] != before[:3]:
        fail(f"{sys.argv[2]} is {after[0]}x{after[1]}, {sys.argv[1]} {width}x{height}")
    for box in sys.argv[3:]:
        try:
            x0, y0, x1, y1 = (int(v) for v in box.split(","))
        except ValueError:
            fail(f"'{box}': expected X0,Y0,X1,Y1")
        if not (0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height):
            fail(f"'{box}': not a box within {width}x{height}")
        for y in range(y0, y1):
            a = before[3][y][x0 * channels:x1 * channels]
            b = after[3][y][x0 * channels:x1 * channels]
            if a != b:
                x = x0 + next(i for i in range(len(a)) if a[i] != b[i]) // channels
                fail(f"the box {box} differs, first at {x},{y}", 1)


if __name__ == "__main__":
    main()
