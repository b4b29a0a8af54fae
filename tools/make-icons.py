#!/usr/bin/env python3
"""Makes the desktop icons from the window icon's artwork.

  tools/make-icons.py OUTDIR [SIZE...]

Reads the 32 x 32 picture from app/su_icon.inc and its colours from the
palette table in app/su_icon.cpp, and writes OUTDIR/NxN/apps/quillane-setup.png
for each size (16, 32, 48, 64, 128 and 256 unless sizes are given): RGBA PNG
files scaled by nearest neighbour, pure black transparent as in the window
icon's mask; and OUTDIR/scalable/apps/quillane-setup.svg, the same pixels as
squares of a 32 x 32 picture. The output depends on nothing but the
artwork, so that builds are reproducible.
"""
import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIDE = 32


def read_picture(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        if line.lstrip().startswith("//"):
            continue
        rows += re.findall(r'"([^"]*)"', line)
    if len(rows) != SIDE or any(len(row) != SIDE for row in rows):
        sys.exit(f"{path}: expected {SIDE} rows of {SIDE} pixels")
    return rows


def read_palette(path):
    text = open(path, encoding="utf-8").read()
    table = re.search(r"palette\[\]\s*=\s*\{(.*?)\};", text, re.S)
    if not table:
        sys.exit(f"{path}: no palette table")
    entries = re.findall(r"\{'(.)',\s*(\d+),\s*(\d+),\s*(\d+)\}", table.group(1))
    if not entries:
        sys.exit(f"{path}: the palette table is empty")
    return {code: (int(r), int(g), int(b)) for code, r, g, b in entries}


def rgba(picture, palette):
    """The picture as rows of (red, green, blue, alpha); characters without
    a colour are black, and black is transparent."""
    out = []
    for row in picture:
        line = []
        for code in row:
            colour = palette.get(code, (0, 0, 0))
            line.append(colour + ((0,) if colour == (0, 0, 0) else (255,)))
        out.append(line)
    return out


def scale(pixels, size):
    # Nearest neighbour on pixel centres: whole multiples above 32, every
    # second pixel at 16.
    return [[pixels[(2 * y + 1) * SIDE // (2 * size)][(2 * x + 1) * SIDE // (2 * size)]
             for x in range(size)] for y in range(size)]


def svg(pixels):
    """The pixels as squares, a row's neighbours of one colour as one
    rectangle; transparent ones left out."""
    shapes = []
    for y, row in enumerate(pixels):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            r, g, b, a = row[x]
            if a:
                shapes.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                              f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            x = end
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIDE}" height="{SIDE}" '
            f'viewBox="0 0 {SIDE} {SIDE}" shape-rendering="crispEdges">\n' +
            "".join(shape + "\n" for shape in shapes) + "</svg>\n")


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [16, 32, 48, 64, 128, 256]
    picture = read_picture(os.path.join(ROOT, "app", "su_icon.inc"))
    palette = read_palette(os.path.join(ROOT, "app", "su_icon.cpp"))
    pixels = rgba(picture, palette)
    for size in sizes:
        # 48, the size every icon theme must have, is the one that scales
        # unevenly: every second pixel is doubled.
        uneven = (size < SIDE and SIDE % size) or (size >= SIDE and size % SIDE)
        if size <= 0 or (uneven and size != 48):
            sys.exit(f"size {size}: not 48 nor a whole multiple or divisor of {SIDE}")
        directory = os.path.join(out, f"{size}x{size}", "apps")
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "quillane-setup.png"), "wb") as f:
            f.write(png(scale(pixels, size)))
    directory = os.path.join(out, "scalable", "apps")
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "quillane-setup.svg"), "w", encoding="utf-8") as f:
        f.write(svg(pixels))


if __name__ == "__main__":
    main()
