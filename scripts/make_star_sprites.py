"""Draws the star sprites of the level buttons and the rate dialog: assets/textures/star_on.png
(an earned star, gold) and star_off.png (an empty slot: a light outline round a faint star, so
it reads as empty on any button colour). Plain Python, no imaging library; the pictures are
committed, so the game never needs this script. Other sprite scripts import `write_png`.
"""
import math
import os
import struct
import zlib

SIZE = 64
SAMPLES = 4  # per axis, for smooth edges
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures")


def star_points(radius_out, radius_in, centre):
    points = []
    for i in range(10):
        r = radius_out if i % 2 == 0 else radius_in
        a = -math.pi / 2 + i * math.pi / 5
        points.append((centre + r * math.cos(a), centre + r * math.sin(a)))
    return points


def inside(x, y, polygon):
    hit = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def coverage(x, y, polygon):
    n = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            n += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES, polygon)
    return n / (SAMPLES * SAMPLES)


def draw(fill, edge, fill_alpha=1.0):
    """RGBA rows: a star of `fill` (at `fill_alpha`) inside a 3-pixel rim of `edge`."""
    centre = SIZE / 2
    outer = star_points(SIZE * 0.48, SIZE * 0.2, centre)
    inner = star_points(SIZE * 0.48 - 5, SIZE * 0.2 - 2.5, centre)
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            a_out = coverage(x, y, outer)
            a_in = coverage(x, y, inner)
            rim, body = max(a_out - a_in, 0.0), a_in * fill_alpha
            alpha = rim + body
            colour = [(edge[c] * rim + fill[c] * body) / alpha if alpha else 0 for c in range(3)]
            row += bytes([round(v * 255) for v in colour] + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    """Writes RGBA `rows` (bytes of 4 per pixel, all rows the same length) as an 8-bit PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "star_on.png"), draw((1.0, 0.82, 0.2), (0.85, 0.55, 0.05)))
    write_png(os.path.join(OUT, "star_off.png"), draw((0.10, 0.11, 0.14), (0.78, 0.80, 0.86), 0.30))
