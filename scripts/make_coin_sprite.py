"""Draws the coin beside the main menu's coin count, assets/textures/coin.png: a gold disc with
a darker rim and an inner ring, in the earned star's golds. Plain Python; the picture is
committed, so the game never needs this script.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True

from make_star_sprites import OUT, write_png  # noqa: E402

SIZE = 64
GOLD, DARK_GOLD = (1.0, 0.82, 0.2), (0.85, 0.55, 0.05)
RADIUS, RIM, RING, RING_WIDTH = 30.0, 4.0, 20.0, 2.5


def clamp(value):
    return max(0.0, min(1.0, value))


def pixel(x, y):
    r = math.hypot(x - SIZE / 2, y - SIZE / 2)
    alpha = clamp(RADIUS - r + 0.5)
    # dark where the rim or the inner ring is, gold elsewhere; edges blended over a pixel
    dark = max(clamp(r - (RADIUS - RIM) + 0.5), clamp(RING_WIDTH / 2 - abs(r - RING) + 0.5))
    colour = [DARK_GOLD[c] * dark + GOLD[c] * (1 - dark) for c in range(3)]
    return [round(255 * v) for v in colour] + [round(255 * alpha)]


def draw():
    return [bytes(v for x in range(SIZE) for v in pixel(x + 0.5, y + 0.5)) for y in range(SIZE)]


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "coin.png"), draw())
