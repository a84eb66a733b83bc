#!/usr/bin/env python3
"""Draws the product's logo, nocteva-logo.png: a night sky over still water
with a crescent moon, stars and the name in block letters. Plain
Python (zlib for the PNG), so that the picture can be made again anywhere:

    python3 apps/shared/resources/make-logo.py
"""
import math
import os
import struct
import zlib

W, H = 400, 180
HORIZON = 128
SS = 3  # samples per pixel along each axis

GLYPHS = {
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "C": [".XXXX", "X....", "X....", "X....", "X....", "X....", ".XXXX"],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
}
WORD = "NOCTEVA"
CELL = 5.6
TEXT_X, TEXT_Y = 146.0, 43.0
MOON = (82.0, 62.0, 30.0)
MOON_CUT = (96.0, 52.0, 26.0)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sky(y):
    return lerp((6, 10, 34), (34, 44, 96), min(1.0, y / HORIZON))


def water(y):
    t = (y - HORIZON) / (H - HORIZON)
    return lerp((18, 26, 66), (4, 8, 26), t)


def in_moon(x, y):
    cx, cy, r = MOON
    kx, ky, kr = MOON_CUT
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and (x - kx) ** 2 + (y - ky) ** 2 > kr * kr


def in_text(x, y):
    advance = 6 * CELL
    i = int((x - TEXT_X) // advance)
    if i < 0 or i >= len(WORD) or y < TEXT_Y:
        return False
    gx = (x - TEXT_X - i * advance) / CELL
    gy = (y - TEXT_Y) / CELL
    col, row = int(gx), int(gy)
    if col >= 5 or row >= 7 or GLYPHS[WORD[i]][row][col] != "X":
        return False
    # Square cells with slightly rounded corners, touching their neighbours.
    fx, fy = abs(gx - col - 0.5), abs(gy - row - 0.5)
    return fx ** 6 + fy ** 6 <= 0.5 ** 6 * 1.6


def stars():
    seed = 20240611
    out = []
    while len(out) < 46:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % W
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = seed % (HORIZON - 8)
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        b = 0.35 + (seed % 100) / 155.0
        if not in_text(x, y) and (x - MOON[0]) ** 2 + (y - MOON[1]) ** 2 > (MOON[2] + 12) ** 2:
            out.append((x, y, b))
    return out


def pixel(x, y, star_map):
    if y < HORIZON:
        base = sky(y)
        moon = text = 0
        for sy in range(SS):
            for sx in range(SS):
                px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                moon += in_moon(px, py)
                text += in_text(px, py)
        moon /= SS * SS
        text /= SS * SS
        # Soft glow around the moon.
        d = math.hypot(x - MOON[0], y - MOON[1]) - MOON[2]
        glow = max(0.0, 1.0 - d / 40.0) ** 2 * 0.35 if d > 0 else 0.0
        c = lerp(base, (120, 120, 150), glow)
        c = lerp(c, star_map.get((x, y), c), 1.0)
        c = lerp(c, (252, 232, 170), moon)
        ink = lerp((236, 236, 255), (170, 178, 240), (y - TEXT_Y) / (7 * CELL))
        return lerp(c, ink, text)
    # Water: the moon's light as broken streaks under it, the letters faintly.
    c = water(y)
    depth = y - HORIZON
    spread = 14 + depth * 0.5
    off = abs(x - MOON[0] + 6)
    streak = max(0.0, 1.0 - off / spread) * (0.65 if (depth // 3) % 2 == 0 else 0.25)
    streak *= max(0.0, 1.0 - depth / (H - HORIZON))
    c = lerp(c, (230, 200, 140), streak)
    mirror = 2 * HORIZON - y - 30
    if mirror >= TEXT_Y and in_text(x + 0.5, mirror + 0.5) and (depth // 3) % 2 == 0:
        c = lerp(c, (120, 130, 200), 0.14)
    return c


def write_png(path, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    star_map = {}
    for sx, sy, b in stars():
        star_map[(sx, sy)] = lerp(sky(sy), (255, 255, 255), b)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            row.extend(max(0, min(255, int(round(v)))) for v in pixel(x, y, star_map))
        rows.append(row)
    write_png(os.path.join(os.path.dirname(os.path.abspath(__file__)), "nocteva-logo.png"), rows)


if __name__ == "__main__":
    main()
