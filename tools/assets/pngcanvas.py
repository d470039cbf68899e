"""A tiny anti-aliased RGBA canvas that writes PNG files (standard library only).

Shapes are given as signed distance functions, so edges get one pixel of
anti-aliasing without supersampling. Colours are premultiplied internally.
"""

import math
import struct
import zlib


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hexcolor(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# Signed distance functions: negative inside.

def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_ellipse(cx, cy, rx, ry):
    # Approximate; exact enough for small eyes and glints.
    def f(x, y):
        k = math.hypot((x - cx) / rx, (y - cy) / ry)
        return (k - 1.0) * min(rx, ry)
    return f


def sd_segment(x1, y1, x2, y2, r):
    dx, dy = x2 - x1, y2 - y1
    ll = dx * dx + dy * dy

    def f(x, y):
        t = 0.0 if ll == 0 else clamp(((x - x1) * dx + (y - y1) * dy) / ll)
        return math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) - r
    return f


def sd_roundrect(cx, cy, hw, hh, r, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def f(x, y):
        px, py = x - cx, y - cy
        lx, ly = ca * px + sa * py, -sa * px + ca * py
        qx, qy = abs(lx) - hw + r, abs(ly) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return f


def sd_stroke(sd, width):
    return lambda x, y: abs(sd(x, y)) - width / 2.0


def sd_intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def sd_union(a, b):
    return lambda x, y: min(a(x, y), b(x, y))


def sd_halfplane(nx, ny, c):
    """Inside where nx*x + ny*y < c."""
    n = math.hypot(nx, ny)
    return lambda x, y: (nx * x + ny * y - c) / n


def dash_mask(cx, cy, hw, hh, r, dash, gap, angle=0.0):
    """Coverage 0..1 of a dash pattern along the straight sides of a rounded rectangle."""
    ca, sa = math.cos(angle), math.sin(angle)
    period = dash + gap

    def f(x, y):
        px, py = x - cx, y - cy
        lx, ly = ca * px + sa * py, -sa * px + ca * py
        if abs(lx) <= hw - r:
            along = lx
        elif abs(ly) <= hh - r:
            along = ly
        else:
            return 1.0   # corners stay solid so the outline keeps its shape
        phase = (along + dash / 2.0) % period
        if phase < dash:
            return clamp(min(phase, dash - phase) + 0.5)
        return clamp(0.5 - min(phase - dash, period - phase))
    return f


class Canvas:
    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        r, g, b, a = (0.0, 0.0, 0.0, 0.0) if background is None else (*background, 1.0)
        self.px = [[r * a, g * a, b * a, a] for _ in range(w * h)]

    def _bbox(self, bbox):
        if bbox is None:
            return 0, 0, self.w, self.h
        x0, y0, x1, y1 = bbox
        return (max(0, int(math.floor(x0))), max(0, int(math.floor(y0))),
                min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1))))

    def blend(self, x, y, rgb, alpha, mode="over"):
        if alpha <= 0.0:
            return
        p = self.px[y * self.w + x]
        sr, sg, sb = rgb[0] * alpha, rgb[1] * alpha, rgb[2] * alpha
        if mode == "add":
            # Light adds up, as sparks over each other do.
            p[0] = min(1.0, p[0] + sr)
            p[1] = min(1.0, p[1] + sg)
            p[2] = min(1.0, p[2] + sb)
            p[3] = min(1.0, p[3] + alpha)
        else:
            k = 1.0 - alpha
            p[0] = sr + p[0] * k
            p[1] = sg + p[1] * k
            p[2] = sb + p[2] * k
            p[3] = alpha + p[3] * k

    def fill(self, sd, color, alpha=1.0, bbox=None, mask=None, mode="over"):
        """Fills where sd < 0. color is an (r, g, b) tuple or a function of (x, y)."""
        x0, y0, x1, y1 = self._bbox(bbox)
        for y in range(y0, y1):
            fy = y + 0.5
            for x in range(x0, x1):
                fx = x + 0.5
                cov = clamp(0.5 - sd(fx, fy))
                if cov <= 0.0:
                    continue
                if mask is not None:
                    cov *= mask(fx, fy)
                c = color(fx, fy) if callable(color) else color
                self.blend(x, y, c, cov * alpha, mode)

    def glow(self, cx, cy, radius, color, alpha=1.0, mode="add"):
        """A soft Gaussian spot, for light that has no hard edge."""
        s2 = (radius / 2.0) ** 2
        x0, y0, x1, y1 = self._bbox((cx - radius * 1.6, cy - radius * 1.6,
                                     cx + radius * 1.6, cy + radius * 1.6))
        for y in range(y0, y1):
            for x in range(x0, x1):
                d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                a = alpha * math.exp(-d2 / s2)
                if a > 0.004:
                    self.blend(x, y, color, a, mode)

    def scale_alpha(self, k):
        for p in self.px:
            for i in range(4):
                p[i] *= k

    def write_png(self, path, opaque=False):
        rows = []
        bpp = 3 if opaque else 4
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if opaque:
                    a = 1.0 if a <= 0 else a
                    vals = (r / a, g / a, b / a)
                elif a > 0:
                    vals = (r / a, g / a, b / a, a)
                else:
                    vals = (0.0, 0.0, 0.0, 0.0)
                row.extend(int(round(clamp(v) * 255)) for v in vals)
            rows.append(bytes(row))
        write_png(path, self.w, self.h, rows, bpp)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows, bpp):
    """Per-row adaptive filter choice (smallest sum of absolute values), as encoders usually do."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        candidates = []
        for ft in range(5):
            f = bytearray(len(row))
            for i, v in enumerate(row):
                a = row[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                pred = (0, a, b, (a + b) // 2, _paeth(a, b, c))[ft]
                f[i] = (v - pred) & 0xFF
            score = sum(x if x < 128 else 256 - x for x in f)
            candidates.append((score, ft, f))
        _, ft, f = min(candidates, key=lambda t: (t[0], t[1]))
        out.append(ft)
        out.extend(f)
        prev = row
    return bytes(out)


def write_png(path, w, h, rows, bpp):
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    color_type = 2 if bpp == 3 else 6
    ihdr = struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0)
    data = zlib.compress(_filter_rows(rows, bpp), 9)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n")
        fh.write(chunk(b"IHDR", ihdr))
        fh.write(chunk(b"IDAT", data))
        fh.write(chunk(b"IEND", b""))
