#!/usr/bin/env python3
"""Draws the tray icon: a copper mark with a soft glow on a transparent 32 x 32 canvas.

Run once; the output (src/main/tray-icon.png) is committed and embedded in the program.
Usage: make_tray_icon.py OUTPUT.png
"""
import math
import struct
import sys
import zlib

SIZE = 32
COPPER_LIGHT = (0xE0, 0x9A, 0x5E)
COPPER_DARK = (0x9C, 0x5A, 0x2C)
GLOW = (0xF2, 0xA8, 0x6A)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def coverage(distance):
    """Anti-aliased inside test for a signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def mark_distance(x, y):
    """Signed distance to the mark, a diamond centred on the canvas."""
    cx, cy = 16.0, 16.0
    dx, dy = abs(x - cx), abs(y - cy)
    return (dx + dy) / math.sqrt(2) - 7.2


def pixel(x, y):
    d = mark_distance(x + 0.5, y + 0.5)
    inside = coverage(d)
    # Vertical copper gradient with a faint highlight near the top left.
    # Copper lit from the top left: the upper-left facet lighter than the lower-right one.
    t = min(1.0, max(0.0, (x + y - 14) / 36))
    body = mix(COPPER_LIGHT, COPPER_DARK, t)
    glow_alpha = 0.55 * math.exp(-max(0.0, d) / 2.6) if d > 0 else 0.0
    alpha = inside + (1 - inside) * glow_alpha
    if alpha <= 0.002:
        return (0, 0, 0, 0)
    colour = mix(GLOW, body, inside / alpha if alpha else 0)
    return colour + (round(alpha * 255),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(channel for p in row for channel in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
