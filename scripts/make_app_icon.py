"""Draws the game's application icon in the desktop's usual sizes:
assets/icons/SIZExSIZE/games.quorbek.fight.png, SIZE 16 to 512. An orange rounded square with a
white "Q" ring and its tail, the menu's accent and text colours. The window takes the 256 one;
the install puts them all into the hicolor theme. Plain Python, no imaging library; the
pictures are committed, so the game never needs this script.
"""
import math
import os

from make_star_sprites import write_png

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
SAMPLES = 4  # per axis, for smooth edges
NAME = "games.quorbek.fight.png"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icons")

ACCENT = (0.95, 0.55, 0.10)
ACCENT_DARK = (0.70, 0.36, 0.05)
WHITE = (0.96, 0.96, 0.98)


def in_rounded_square(x, y):
    """Unit coordinates (0..1): a square inset by 0.04 with corners of radius 0.2."""
    inset, radius = 0.04, 0.2
    cx = min(max(x, inset + radius), 1 - inset - radius)
    cy = min(max(y, inset + radius), 1 - inset - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and inset <= x <= 1 - inset and inset <= y <= 1 - inset


def in_letter(x, y):
    """The "Q": a ring round the centre and a tail down to the lower right."""
    dx, dy = x - 0.5, y - 0.47
    r = math.hypot(dx, dy)
    if 0.17 <= r <= 0.3:
        return True
    # The tail: a thick bar from inside the ring towards the corner.
    ax, ay, bx, by = 0.55, 0.55, 0.78, 0.8
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    return math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 0.065


def colour_at(x, y):
    """RGBA of one sample point, or None outside the icon."""
    if not in_rounded_square(x, y):
        return None
    if in_letter(x, y):
        return WHITE
    shade = y  # darker towards the bottom
    return tuple(ACCENT[c] * (1 - shade) + ACCENT_DARK[c] * shade for c in range(3))


def draw(size):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            total, hits = [0.0, 0.0, 0.0], 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        hits += 1
                        total = [total[i] + c[i] for i in range(3)]
            alpha = hits / (SAMPLES * SAMPLES)
            colour = [t / hits if hits else 0 for t in total]
            row += bytes([round(v * 255) for v in colour] + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


if __name__ == "__main__":
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, NAME), draw(size))
