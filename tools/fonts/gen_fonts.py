#!/usr/bin/env python3
"""Generates the toolkit's three built-in code page 437 fonts as C++ sources.

Inputs:
  normal (8 x 16): default8x16.psf.gz of Debian's console-data package
      (GPL-2), every glyph looked up through the font's Unicode table.
  large (16 x 32): Uni2-Terminus32x16.psf.gz of Debian's console-setup-linux
      package (Terminus Font, copyright (c) 2010 Dimitar Toshkov Zhekov,
      SIL Open Font License 1.1), looked up the same way; the glyphs it
      lacks, and those it only offers stand-ins for (double-line box
      drawing, the triangles), are drawn in large-extra-16x32.txt beside
      this script.
  small (4 x 8): drawn for its size in small-4x8.txt beside this script.

The drawings are plain text: a line "@ 0xNN" names the code page position,
followed by one line per pixel row, "#" for a set pixel and "." for a clear
one. Lines starting with ";" are comments.

Usage: gen_fonts.py [output directory]   (default: glyphdeck/sdl/ of the tree)
"""

import gzip
import os
import struct
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CONSOLEFONTS = os.environ.get("CONSOLEFONTS", "/usr/share/consolefonts")

# Code points that the glyphs of code page 437 show, in code order.
CP437 = ([0x0000] + [ord(c) for c in "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"] +
         list(range(32, 127)) + [0x2302] +
         [ord(c) for c in bytes(range(128, 256)).decode("cp437")])
assert len(CP437) == 256


def load_psf(path):
    """Returns (width, height, glyph byte strings, code point -> glyph index)."""
    data = gzip.open(path).read()
    unicode_map = {}
    if data[:2] == b"\x36\x04":  # version 1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, size, offset = 8, height, 4
        glyphs = [data[offset + i * size:offset + (i + 1) * size] for i in range(count)]
        if mode & 2:
            p = offset + count * size
            for i in range(count):
                while True:
                    (v,) = struct.unpack("<H", data[p:p + 2])
                    p += 2
                    if v == 0xFFFF:
                        break
                    if v != 0xFFFE:
                        unicode_map.setdefault(v, i)
        return width, height, glyphs, unicode_map
    (magic, _version, header, flags, count, size, height,
     width) = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572:
        raise SystemExit(f"{path}: not a PSF font")
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    if flags & 1:
        p, i = header + count * size, 0
        while i < count and p < len(data):
            b = data[p]
            if b == 0xFF:
                i, p = i + 1, p + 1
                continue
            if b == 0xFE:  # start of a sequence: the rest of the entry is skipped
                p += 1
                while p < len(data) and data[p] != 0xFF:
                    p += 1
                continue
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            cp = data[p:p + length].decode("utf-8")
            unicode_map.setdefault(ord(cp), i)
            p += length
    return width, height, glyphs, unicode_map


def load_drawings(path, width, height):
    """Reads a drawing file into code -> list of rows (strings of # and .)."""
    drawings, code, rows = {}, None, []
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    for number, line in enumerate(lines, 1):
        if line.startswith(";") or (code is None and not line.strip()):
            continue
        if line.startswith("@"):
            if code is not None:
                raise SystemExit(f"{path}:{number}: glyph 0x{code:02X} is short")
            code = int(line.split()[1], 0)
            if code in drawings:
                raise SystemExit(f"{path}:{number}: glyph 0x{code:02X} drawn twice")
            rows = []
            continue
        if code is None:
            raise SystemExit(f"{path}:{number}: pixels outside a glyph")
        if len(line) != width or set(line) - set("#."):
            raise SystemExit(f"{path}:{number}: row must be {width} of '#' and '.'")
        rows.append(line)
        if len(rows) == height:
            drawings[code], code = rows, None
    if code is not None:
        raise SystemExit(f"{path}: glyph 0x{code:02X} is short")
    return drawings


def rows_to_bytes(rows, width):
    out = bytearray()
    per_row = (width + 7) // 8
    for row in rows:
        bits = 0
        for ch in row:
            bits = (bits << 1) | (ch == "#")
        bits <<= per_row * 8 - width
        out += bits.to_bytes(per_row, "big")
    return bytes(out)


def psf_glyph(font, code):
    """The font's glyph for a code page position, or None when it has none."""
    width, height, glyphs, unicode_map = font
    cp = CP437[code]
    if code == 0:
        return bytes(height * ((width + 7) // 8))  # blank
    if cp not in unicode_map:
        return None
    return glyphs[unicode_map[cp]]


def build_normal():
    font = load_psf(os.path.join(CONSOLEFONTS, "default8x16.psf.gz"))
    assert font[:2] == (8, 16)
    out = bytearray()
    for code in range(256):
        glyph = psf_glyph(font, code)
        if glyph is None:
            raise SystemExit(f"default8x16 lacks glyph 0x{code:02X}")
        out += glyph
    return bytes(out)


def build_large():
    font = load_psf(os.path.join(CONSOLEFONTS, "Uni2-Terminus32x16.psf.gz"))
    assert font[:2] == (16, 32)
    extra = load_drawings(os.path.join(HERE, "large-extra-16x32.txt"), 16, 32)
    # The font offers one glyph for several code points where it lacks the
    # real one (the single-line box glyph for the double-line characters,
    # the arrows for the triangles). Such stand-ins must be drawn here.
    users = {}
    for code in range(1, 256):
        if CP437[code] in font[3]:
            users.setdefault(font[3][CP437[code]], []).append(code)
    for codes in users.values():
        undrawn = [c for c in codes if c not in extra]
        if len(undrawn) > 1 and codes != [32, 255]:
            raise SystemExit("Terminus shares one glyph between " +
                             ", ".join(f"0x{c:02X}" for c in undrawn) + ": draw all but one")
    out = bytearray()
    for code in range(256):
        if code in extra:
            glyph = rows_to_bytes(extra[code], 16)
        else:
            glyph = psf_glyph(font, code)
        if glyph is None:
            raise SystemExit(f"no 16 x 32 glyph for 0x{code:02X}")
        out += glyph
    return bytes(out)


def build_small():
    drawings = load_drawings(os.path.join(HERE, "small-4x8.txt"), 4, 8)
    missing = [c for c in range(256) if c not in drawings]
    if missing:
        raise SystemExit("small-4x8.txt lacks " + ", ".join(f"0x{c:02X}" for c in missing))
    return b"".join(rows_to_bytes(drawings[c], 4) for c in range(256))


HEADER = {
    "small": ("4 x 8", "drawn for this size in tools/fonts/small-4x8.txt; part of this "
              "program, under its licence (GPL-2)."),
    "normal": ("8 x 16", "default8x16.psf.gz of Debian's console-data package, by "
               "H. Peter Anvin, under the GNU General Public License version 2."),
    "large": ("16 x 32", "Uni2-Terminus32x16.psf.gz of Debian's console-setup-linux package: "
              "Terminus Font, copyright (c) 2010 Dimitar Toshkov Zhekov, with Reserved Font "
              "Name \"Terminus Font\", under the SIL Open Font License, Version 1.1 (see "
              "tools/fonts/OFL-1.1-Terminus.txt); the glyphs it lacks are drawn in "
              "tools/fonts/large-extra-16x32.txt."),
}


def write_font(directory, name, width, height, data):
    size, source = HEADER[name]
    path = os.path.join(directory, f"gd_font_{name}.cpp")
    lines = [
        f"// The {name} built-in font: code page 437, {size} pixels per glyph.",
        "// Generated by tools/fonts/gen_fonts.py; do not edit.",
        *textwrap.wrap("Glyphs: " + source, 96, initial_indent="// ", subsequent_indent="// "),
        "",
        '#include "glyphdeck/sdl/gd_sdl.h"',
        "",
        "namespace {",
        "",
        f"const uint8_t font_data[{len(data)}] = {{",
    ]
    per_glyph = len(data) // 256
    for code in range(256):
        glyph = data[code * per_glyph:(code + 1) * per_glyph]
        text = ", ".join(f"0x{b:02X}" for b in glyph)
        # Wrap long glyphs over several lines.
        chunks, line = [], ""
        for item in text.split(", "):
            if len(line) + len(item) + 2 > 92:
                chunks.append(line.rstrip())
                line = ""
            line += item + ", "
        chunks.append(line.rstrip())
        lines.append(f"    // 0x{code:02X} U+{CP437[code]:04X}")
        lines += ["    " + c for c in chunks]
    lines += [
        "};",
        "",
        "} // namespace",
        "",
        f"const TextFont gd_{name}_font = {{font_data, {width}, {height}}};",
        "",
    ]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "glyphdeck", "sdl")
    write_font(directory, "small", 4, 8, build_small())
    write_font(directory, "normal", 8, 16, build_normal())
    write_font(directory, "large", 16, 32, build_large())


if __name__ == "__main__":
    main()
