#!/usr/bin/env python3
"""Draws the program's own pictures (everything but the card faces and the back).

Usage: pictures.py OUTDIR FELT_HEX
Output is deterministic: the same script always writes the same bytes.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pngcanvas import (Canvas, clamp, dash_mask, hexcolor, mix, sd_circle, sd_ellipse,
                       sd_halfplane, sd_intersect, sd_roundrect, sd_segment, sd_stroke,
                       sd_union)

WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)


def radial(cx, cy, r, inner, outer):
    return lambda x, y: mix(inner, outer, clamp(math.hypot(x - cx, y - cy) / r))


def vertical(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, clamp((y - y0) / (y1 - y0)))


def no_discard(out, felt):
    w, h = 71, 96
    c = Canvas(w, h, felt)
    light = mix(felt, WHITE, 0.10)
    # A little light in the middle so it reads as cloth rather than a hole.
    c.fill(lambda x, y: -1.0, radial(w / 2, h / 2, 60, light, felt))
    outline = sd_roundrect(w / 2, h / 2, w / 2 - 3, h / 2 - 3, 6)
    c.fill(sd_stroke(outline, 1.2), mix(felt, WHITE, 0.45), 0.55)
    c.write_png(os.path.join(out, "NoDiscard.png"), opaque=True)


def dashed_card(c, cx, cy, hw, hh, r, alpha, angle=0.0, dash=4.0, gap=3.0):
    """A dashed white card outline with a dark edge, visible on light and dark panels."""
    outline = sd_roundrect(cx, cy, hw, hh, r, angle)
    mask = dash_mask(cx, cy, hw, hh, r, dash, gap, angle)
    c.fill(sd_stroke(outline, 2.6), (0.1, 0.1, 0.1), alpha * 0.35, mask=mask)
    c.fill(sd_stroke(outline, 1.3), WHITE, alpha, mask=mask)


def no_foot(out):
    w, h = 43, 60
    c = Canvas(w, h)
    dashed_card(c, w / 2, h / 2, w / 2 - 2, h / 2 - 2, 4, 0.7, dash=3.5, gap=2.5)
    # The "empty" sign: a ring with a slash.
    ring = sd_stroke(sd_circle(w / 2, h / 2, 8.5), 2.0)
    slash = sd_segment(w / 2 - 6, h / 2 + 6, w / 2 + 6, h / 2 - 6, 1.0)
    sign = sd_union(ring, slash)
    c.fill(lambda x, y: sign(x, y) - 0.8, (0.1, 0.1, 0.1), 0.3)
    c.fill(sign, WHITE, 0.6)
    c.write_png(os.path.join(out, "NoFoot.png"))


def no_hand(out):
    w, h = 71, 96
    c = Canvas(w, h)
    dashed_card(c, w / 2, h / 2, w / 2 - 2, h / 2 - 2, 5, 0.55)
    # A faint fan of three card outlines: where the hand used to be.
    for i, ang in enumerate((-0.32, 0.0, 0.32)):
        cx = w / 2 + (i - 1) * 7
        cy = h / 2 + 4 + abs(i - 1) * 2
        card = sd_roundrect(cx, cy, 11, 16, 2.5, ang)
        c.fill(card, mix((0.5, 0.5, 0.5), WHITE, 0.5), 0.25)
        c.fill(sd_stroke(card, 2.2), (0.1, 0.1, 0.1), 0.25)
        c.fill(sd_stroke(card, 1.1), WHITE, 0.7)
    c.write_png(os.path.join(out, "NoHand.png"))


def lamp(out, name, lit):
    w = h = 16
    c = Canvas(w, h)
    cx, cy = 8.0, 8.0
    if lit:
        c.glow(cx, cy, 8.0, (0.3, 1.0, 0.3), 0.35, mode="over")
    # Bezel.
    c.fill(sd_circle(cx, cy, 6.6), vertical(1.5, 14.5, (0.75, 0.75, 0.75), (0.25, 0.25, 0.25)))
    c.fill(sd_stroke(sd_circle(cx, cy, 6.6), 0.9), (0.15, 0.15, 0.15))
    if lit:
        core = radial(cx - 1.4, cy - 1.6, 6.5, (0.85, 1.0, 0.8), (0.05, 0.55, 0.1))
    else:
        core = radial(cx - 1.4, cy - 1.6, 6.5, (0.78, 0.78, 0.78), (0.35, 0.35, 0.35))
    c.fill(sd_circle(cx, cy, 5.0), core)
    # A glint, stronger on the lit lamp.
    c.fill(sd_ellipse(cx - 1.8, cy - 2.1, 1.7, 1.1), WHITE, 0.85 if lit else 0.55)
    c.write_png(os.path.join(out, name + ".png"))


def smiley(out):
    w = h = 16
    c = Canvas(w, h)
    cx, cy = 8.0, 8.0
    face = sd_circle(cx, cy, 7.2)
    c.fill(face, radial(cx - 2, cy - 2.5, 9, (1.0, 0.96, 0.55), (0.98, 0.75, 0.05)))
    c.fill(sd_stroke(face, 1.0), (0.45, 0.3, 0.0))
    for ex in (5.6, 10.4):
        c.fill(sd_ellipse(ex, 6.0, 0.95, 1.45), (0.15, 0.1, 0.0))
    mouth = sd_intersect(sd_stroke(sd_circle(cx, 7.6, 4.1), 1.25),
                         sd_halfplane(0.0, -1.0, -9.2))
    c.fill(mouth, (0.15, 0.1, 0.0))
    c.write_png(os.path.join(out, "Smiley.png"))


def lock(out):
    w = h = 32
    c = Canvas(w, h)
    dark = (0.2, 0.14, 0.04)
    # Shackle: the top half of a ring and two legs going into the body.
    top = sd_intersect(sd_stroke(sd_circle(16, 12, 7.0), 3.2), sd_halfplane(0, 1, 12.0))
    legs = sd_union(sd_segment(9.0, 12, 9.0, 16, 1.6), sd_segment(23.0, 12, 23.0, 16, 1.6))
    shackle = sd_union(top, legs)
    c.fill(lambda x, y: shackle(x, y) - 0.9, (0.15, 0.15, 0.18))
    c.fill(shackle, vertical(3, 16, (0.92, 0.93, 0.96), (0.5, 0.52, 0.56)))
    body = sd_roundrect(16, 22, 10.5, 7.5, 2.5)
    c.fill(body, vertical(14.5, 29.5, (1.0, 0.86, 0.4), (0.72, 0.47, 0.08)))
    c.fill(sd_stroke(body, 1.1), dark)
    # A highlight line across the top of the body.
    c.fill(sd_segment(8.5, 16.8, 23.5, 16.8, 0.5), (1.0, 0.96, 0.8), 0.7)
    hole = sd_union(sd_circle(16, 20.6, 2.2), sd_segment(16, 21, 16, 25.5, 1.0))
    c.fill(hole, (0.12, 0.08, 0.02))
    c.write_png(os.path.join(out, "Lock.png"))


# Fireworks: one big burst, then a smaller one, as 23 frames.

FW_W, FW_H = 80, 90
PALETTE = [hexcolor(s) for s in ("ff2848", "ffc020", "20c0ff", "40e040", "c050ff", "ff7a18")]


def make_burst(rng, cx, cy, count, speed, colors, start):
    sparks = []
    for i in range(count):
        ang = 2 * math.pi * i / count + rng.uniform(-0.12, 0.12)
        v = speed * rng.uniform(0.75, 1.05)
        sparks.append({
            "ang": ang, "v": v, "color": colors[i % len(colors)],
            "twinkle": rng.random(), "life": rng.uniform(0.8, 1.0),
        })
    return {"cx": cx, "cy": cy, "sparks": sparks, "start": start}


def spark_pos(burst, s, t):
    # Air drag slows the spark; gravity pulls it down.
    tau = 5.0
    r = s["v"] * tau * (1 - math.exp(-t / tau))
    return (burst["cx"] + r * math.cos(s["ang"]),
            burst["cy"] + r * math.sin(s["ang"]) + 0.03 * t * t)


def draw_burst(c, burst, frame, length):
    t = frame - burst["start"]
    if t < 0:
        return
    if t < 2:
        # The flash at the moment of the burst.
        c.glow(burst["cx"], burst["cy"], 10 - 3 * t, (1.0, 0.95, 0.8), 0.55 - 0.25 * t)
    for s in burst["sparks"]:
        fade = 1.0 - clamp((t - length * 0.4) / (length * 0.6 * s["life"]))
        if fade <= 0:
            continue
        if t > length * 0.5:
            # Late sparks flicker.
            fade *= 0.55 + 0.45 * math.cos(t * 2.1 + s["twinkle"] * 6.28) ** 2
        x, y = spark_pos(burst, s, t)
        px, py = spark_pos(burst, s, max(0.0, t - 2.5))
        col = s["color"]
        # The trail fades towards its tail: draw it as two pieces.
        mx, my = (x + px) / 2, (y + py) / 2
        c.fill(sd_segment(px, py, mx, my, 0.5), col, 0.3 * fade,
               bbox=(min(mx, px) - 2, min(my, py) - 2, max(mx, px) + 2, max(my, py) + 2))
        c.fill(sd_segment(mx, my, x, y, 0.6), col, 0.8 * fade,
               bbox=(min(x, mx) - 2, min(y, my) - 2, max(x, mx) + 2, max(y, my) + 2))
        c.glow(x, y, 3.0, col, 0.4 * fade)
        c.fill(sd_circle(x, y, 0.85), mix(col, WHITE, 0.3), fade,
               bbox=(x - 2, y - 2, x + 2, y + 2))


def fireworks(out):
    rng = random.Random(1823)
    main_burst = make_burst(rng, 40, 36, 30, 7.3, [PALETTE[0], PALETTE[1], PALETTE[2]], 4)
    inner = make_burst(rng, 40, 36, 14, 3.4, [PALETTE[1], PALETTE[5]], 4)
    second = make_burst(rng, 22, 22, 16, 3.4, [PALETTE[3], PALETTE[4]], 10)
    third = make_burst(rng, 60, 50, 12, 3.0, [PALETTE[5], PALETTE[2]], 13)
    for frame in range(1, 24):
        c = Canvas(FW_W, FW_H)
        if frame <= 4:
            # The rocket climbing to the burst point.
            y = 86 - (86 - 34) * frame / 4.0
            c.fill(sd_segment(40, y + 10, 40, y, 0.8), (1.0, 0.8, 0.4), 0.5, mode="add")
            c.glow(40, y, 3.5, (1.0, 0.85, 0.5), 0.8)
        draw_burst(c, main_burst, frame, 22)
        draw_burst(c, inner, frame, 15)
        draw_burst(c, second, frame, 16)
        draw_burst(c, third, frame, 13)
        c.write_png(os.path.join(out, "Fireworks%d.png" % frame))


def main():
    out = sys.argv[1]
    felt = hexcolor(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    no_discard(out, felt)
    no_foot(out)
    no_hand(out)
    lamp(out, "OnButton", True)
    lamp(out, "OffButton", False)
    smiley(out)
    lock(out)
    fireworks(out)


if __name__ == "__main__":
    main()
