"""Draws the garage portraits, assets/textures/fighter_N.png for fighter N of
scripts/scenes/garage.py: a fighter in a boxing stance, facing the stats panel on the right,
in the fighter's colour on a transparent background. The far limbs are shaded darker and every
part has a dark rim, so overlapping limbs stay readable at any size. Plain Python; the pictures
are committed, so the game never needs this script.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "scenes"))
sys.dont_write_bytecode = True

from garage import FIGHTERS, PORTRAIT_SPRITE, PORTRAIT_TEXELS  # noqa: E402
from make_star_sprites import OUT, write_png  # noqa: E402

WIDTH, HEIGHT = PORTRAIT_TEXELS
RIM_WIDTH = 2.5  # texels of dark outline round every part

# Shades of the fighter's colour by part, and of a part's rim against its fill.
FAR, NEAR, SHORTS, GLOVE, RIM_SHADE = 0.68, 1.0, 0.45, 1.25, 0.35


def capsule(a, b, radius):
    """Signed distance to a line segment a-b thickened by `radius`."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def distance(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2)) if length2 else 0.0
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius
    return distance


def circle(centre, radius):
    return capsule(centre, centre, radius)


def polygon(points):
    """Signed distance to a closed polygon (negative inside)."""
    def distance(x, y):
        nearest, inside = float("inf"), False
        for i, a in enumerate(points):
            b = points[i - 1]
            nearest = min(nearest, capsule(a, b, 0)(x, y))
            if (a[1] > y) != (b[1] > y) and x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]:
                inside = not inside
        return -nearest if inside else nearest
    return distance


def ellipse(centre, rx, ry):
    cx, cy = centre

    def distance(x, y):
        return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)
    return distance


# The pose, back to front, in texels of the portrait (y down): (shape, shade).
POSE = [
    # rear leg
    (capsule((80, 160), (56, 198), 14), FAR),
    (capsule((56, 198), (42, 234), 11), FAR),
    (capsule((38, 238), (62, 240), 7), FAR),
    # rear upper arm, behind the body
    (capsule((68, 84), (78, 124), 11), FAR),
    # body
    (capsule((100, 56), (98, 74), 9), NEAR),
    (polygon([(60, 78), (132, 72), (120, 148), (78, 150)]), NEAR),
    (polygon([(72, 144), (122, 142), (130, 178), (66, 178)]), SHORTS),
    (circle((102, 40), 21), NEAR),
    # rear fist, guarding the chin across the body
    (capsule((80, 126), (116, 74), 10), (FAR + NEAR) / 2),
    (circle((121, 66), 14), GLOVE),
    # front leg
    (capsule((110, 168), (134, 200), 14), NEAR),
    (capsule((134, 200), (144, 234), 11), NEAR),
    (capsule((142, 238), (168, 240), 7), NEAR),
    # front arm, the jab held out
    (capsule((128, 82), (158, 102), 11), NEAR),
    (capsule((158, 102), (180, 82), 10), NEAR),
    (circle((183, 76), 15), NEAR * GLOVE),
]
SHADOW = ellipse((102, 242), 88, 9)


def shade(colour, factor):
    return [min(1.0, c * factor) for c in colour[:3]]


def clamp(value):
    return max(0.0, min(1.0, value))


def over(under, colour, alpha):
    """`colour` at `alpha` laid over the premultiplied RGBA `under`."""
    return [colour[c] * alpha + under[c] * (1 - alpha) for c in range(3)] + \
        [alpha + under[3] * (1 - alpha)]


def pixel(x, y, parts):
    px = [0.0, 0.0, 0.0, clamp(0.5 - SHADOW(x, y)) * 0.35]
    for distance, fill, rim in parts:
        d = distance(x, y)
        edge = clamp(0.5 - (d - RIM_WIDTH))
        if edge == 0:
            continue
        body = clamp(0.5 - d)
        colour = [rim[c] * (1 - body) + fill[c] * body for c in range(3)]
        px = over(px, colour, edge)
    alpha = px[3]
    return [round(255 * clamp(px[c] / alpha)) if alpha else 0 for c in range(3)] + [round(255 * alpha)]


def draw(colour):
    parts = [(shape, shade(colour, factor), shade(colour, factor * RIM_SHADE)) for shape, factor in POSE]
    return [bytes(v for x in range(WIDTH) for v in pixel(x + 0.5, y + 0.5, parts))
            for y in range(HEIGHT)]


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for index, fighter in enumerate(FIGHTERS):
        write_png(os.path.join(OUT, PORTRAIT_SPRITE.format(index) + ".png"), draw(fighter["color"]))
