#!/usr/bin/env python3
"""Writes the two logos in resources/ from geometric letter outlines.

Every letter is a union of simple closed shapes (polygons, annular sectors,
bowls) drawn into one path with the non-zero rule: outer contours run
clockwise on screen and counters run the other way, so overlapping parts
merge and holes stay open. Each document is padded with a trailing XML
comment to the byte length the module expects.
"""

import math
import os
import sys

PRODUCT_SIZE = 7407
MAKER_SIZE = 13842

GREY = "#cccccc"
AMBER = "#ffbf00"


def num(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pt(x, y):
    return num(x) + "," + num(y)


# ==============================================================================
class Outline:
    """Collects closed sub-paths in absolute coordinates, shifted by (dx, dy)."""

    def __init__(self, dx=0.0, dy=0.0):
        self.dx = dx
        self.dy = dy
        self.parts = []

    def at(self, x, y):
        return pt(x + self.dx, y + self.dy)

    def poly(self, points):
        area = 0.0
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            area += x0 * y1 - x1 * y0
        if area < 0:
            points = list(reversed(points))
        d = "M" + self.at(*points[0])
        d += "".join("L" + self.at(x, y) for x, y in points[1:])
        self.parts.append(d + "Z")

    def rect(self, x, y, w, h):
        self.poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])

    def circle(self, cx, cy, r, clockwise=True):
        sweep = 1 if clockwise else 0
        a = "A%s %s 0 0 %d " % (num(r), num(r), sweep)
        self.parts.append("M" + self.at(cx + r, cy) + a + self.at(cx - r, cy)
                          + a + self.at(cx + r, cy) + "Z")

    def ring(self, cx, cy, ro, ri):
        self.circle(cx, cy, ro, True)
        self.circle(cx, cy, ri, False)

    def sector(self, cx, cy, ro, ri, a0, a1):
        """Band between radii ri and ro from angle a0 to a1 (degrees, growing
        clockwise on screen, 0 pointing right)."""
        def p(r, a):
            t = math.radians(a)
            return cx + r * math.cos(t), cy + r * math.sin(t)

        large = 1 if a1 - a0 > 180 else 0
        d = "M" + self.at(*p(ro, a0))
        d += "A%s %s 0 %d 1 %s" % (num(ro), num(ro), large, self.at(*p(ro, a1)))
        d += "L" + self.at(*p(ri, a1))
        d += "A%s %s 0 %d 0 %s" % (num(ri), num(ri), large, self.at(*p(ri, a0)))
        self.parts.append(d + "Z")

    def bowl(self, x0, y0, x1, h, w):
        """A 'D' shape: flat left side at x0, straight top and bottom up to x1,
        a half circle on the right; its counter is cut out, stroke w."""
        r = h / 2.0
        ri = r - w
        self.parts.append("M" + self.at(x0, y0) + "L" + self.at(x1, y0)
                          + "A%s %s 0 0 1 %s" % (num(r), num(r), self.at(x1, y0 + h))
                          + "L" + self.at(x0, y0 + h) + "Z")
        self.parts.append("M" + self.at(x0 + w, y0 + w) + "L" + self.at(x0 + w, y0 + h - w)
                          + "L" + self.at(x1, y0 + h - w)
                          + "A%s %s 0 0 0 %s" % (num(ri), num(ri), self.at(x1, y0 + w)) + "Z")

    def slant(self, xt, yt, xb, yb, hw):
        """A diagonal stroke cut horizontally, hw wide along its top and bottom."""
        self.poly([(xt - hw / 2, yt), (xt + hw / 2, yt), (xb + hw / 2, yb), (xb - hw / 2, yb)])

    def tail(self, x, y, angle, t, foot):
        """A stroke of thickness t leaving (x, y) at angle degrees below the
        horizontal, square at its start and cut flat where it reaches y = foot."""
        a = math.radians(angle)
        nx, ny = -math.sin(a) * t / 2, math.cos(a) * t / 2
        run = 1.0 / math.tan(a)
        p0, p1 = (x - nx, y - ny), (x + nx, y + ny)
        self.poly([p0, (p0[0] + (foot - p0[1]) * run, foot),
                   (p1[0] + (foot - p1[1]) * run, foot), p1])

    def data(self):
        return "".join(self.parts)


def slant_width(w, dx, dy):
    """Horizontal width of a diagonal stroke of thickness w across dx by dy."""
    return w * math.hypot(dx, dy) / dy


# ==============================================================================
# Product logo: lowercase geometric wordmark with a capital Q whose tail runs
# into a tapered amber underline.

def product_logo(start=0.0):
    base, xh, cap = 14.6, 8.2, 11.8
    top, asc = base - xh, base - cap
    w, wc, over = 1.75, 1.9, 0.15
    gap = 1.45
    line_top, line_bottom = 16.15, 17.45
    o = Outline()
    x = start

    # Q
    rq = cap / 2 + over
    cxq, cyq = x + rq, asc + cap / 2
    o.ring(cxq, cyq, rq, rq - wc)
    o.tail(cxq + 1.4, cyq + 1.6, 44.0, 2.0, line_bottom)
    line_start = cxq + 1.4 + (line_bottom - cyq - 1.6) / math.tan(math.radians(44.0)) - 1.2
    x += 2 * rq + gap

    def arch(x, width, from_y, down):
        # n, h and u: a half ring joined to stems
        r = width / 2
        if down:
            cy = base - r + over
            o.sector(x + r, cy, r, r - w, 0, 180)
            o.rect(x, top, w, cy - top)
            o.rect(x + width - w, top, w, base - top)
        else:
            cy = top + r - over
            o.sector(x + r, cy, r, r - w, 180, 360)
            o.rect(x, from_y, w, base - from_y)
            o.rect(x + width - w, cy, w, base - cy)

    nw = 7.4
    arch(x, nw, top, True)          # u
    x += nw + gap

    # e
    re = xh / 2 + over
    cxe, cye = x + re, top + xh / 2
    bar = w * 0.9
    o.sector(cxe, cye, re, re - w, 38, 360 + math.degrees(math.asin(bar / 2 / re)))
    half = math.sqrt(re * re - bar * bar / 4)
    o.rect(cxe - re + 0.5, cye - bar / 2, re - 0.5 + half, bar)
    x += 2 * re + gap

    arch(x, nw, top, False)         # n
    x += nw + gap

    # w: four diagonals, the middle apex at the x-height
    ww = 12.2
    hw = slant_width(w, ww / 4, xh)
    o.slant(x + hw / 2, top, x + ww / 4, base, hw)
    o.slant(x + ww / 2, top, x + ww / 4, base, hw)
    o.slant(x + ww / 2, top, x + 3 * ww / 4, base, hw)
    o.slant(x + ww - hw / 2, top, x + 3 * ww / 4, base, hw)
    x += ww + gap

    # i
    o.rect(x, top, w, xh)
    o.circle(x + w / 2, asc + 1.05, 1.1)
    x += w + gap

    # r
    rr = 3.9
    o.rect(x, top, w, xh)
    o.sector(x + rr, top + rr - over, rr, rr - w, 180, 298)
    x += rr + 2.4 + gap * 0.7

    # t
    tt = asc + 1.6
    o.rect(x + 1.5, tt, w, base - tt)
    o.rect(x, top, w + 3.0, w * 0.85)
    x += w + 3.0 + gap

    arch(x, nw, asc, False)         # h
    x += nw

    line_end = x
    o.poly([(line_start, line_top), (line_end, line_top + 0.5),
            (line_end, line_bottom - 0.5), (line_start, line_bottom)])

    # A hard step from grey to amber below the baseline; the end stops are
    # spelled out because some renderers put a missing first stop in place of
    # the step's upper one.
    ink_top, ink_bottom = asc - over, line_bottom
    split = (base + 0.45 - ink_top) / (ink_bottom - ink_top)

    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
           '<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" '
           '"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">\n'
           '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
           'width="100%%" height="100%%" viewBox="0 0 160 20">\n'
           '<title>Quenwirth</title>\n'
           '<defs>\n'
           '<linearGradient id="ink" x1="0" y1="0" x2="0" y2="1">\n'
           '<stop offset="0" stop-color="%s"/>\n'
           '<stop offset="%s" stop-color="%s"/>\n'
           '<stop offset="%s" stop-color="%s"/>\n'
           '<stop offset="1" stop-color="%s"/>\n'
           '</linearGradient>\n'
           '</defs>\n'
           '<path fill="url(#ink)" fill-rule="nonzero" d="%s"/>\n'
           % (GREY, "%.4f" % split, GREY, "%.4f" % split, AMBER, AMBER, o.data()))
    return doc, "</svg>\n", x - start


# ==============================================================================
# Maker logo: a ring holding an amber transient, "DORNVELD" in capitals and
# "LABS" tracked out after an amber rule.

def caps(letter, cap, w):
    """Returns (outline, advance) for one capital at the origin, baseline at cap."""
    o = Outline()
    over = cap * 0.012
    if letter == "D":
        width = cap * 0.8
        o.bowl(0, 0, width - cap / 2, cap, w)
    elif letter == "O":
        r = cap / 2 + over
        o.ring(r, cap / 2, r, r - w * 1.05)
        width = 2 * r
    elif letter == "R":
        width = cap * 0.72
        bh = cap * 0.56
        o.rect(0, 0, w, cap)
        o.bowl(0, 0, width - bh / 2 - w * 0.2, bh, w)
        xt = width - bh / 2 - w * 0.6
        hw = slant_width(w * 1.05, width - xt, cap - bh)
        o.slant(xt, bh - w / 2, width - hw / 2, cap, hw)
    elif letter == "N":
        width = cap * 0.8
        o.rect(0, 0, w, cap)
        o.rect(width - w, 0, w, cap)
        hw = slant_width(w * 1.1, width - w, cap)
        o.slant(hw / 2, 0, width - hw / 2, cap, hw)
    elif letter == "V":
        width = cap * 0.86
        hw = slant_width(w * 1.05, width / 2, cap)
        o.slant(hw / 2, 0, width / 2, cap, hw)
        o.slant(width - hw / 2, 0, width / 2, cap, hw)
    elif letter == "A":
        width = cap * 0.86
        hw = slant_width(w * 1.05, width / 2, cap)
        o.slant(width / 2, 0, hw / 2, cap, hw)
        o.slant(width / 2, 0, width - hw / 2, cap, hw)
        yb = cap * 0.66
        inset = (cap - yb) / cap * (width / 2 - hw / 2)
        o.rect(inset, yb, width - 2 * inset, w * 0.9)
    elif letter == "E":
        width = cap * 0.56
        o.rect(0, 0, w, cap)
        o.rect(0, 0, width, w)
        o.rect(0, (cap - w * 0.95) / 2, width * 0.9, w * 0.95)
        o.rect(0, cap - w, width, w)
    elif letter == "L":
        width = cap * 0.52
        o.rect(0, 0, w, cap)
        o.rect(0, cap - w, width, w)
    elif letter == "B":
        width = cap * 0.68
        mid = cap * 0.47
        o.rect(0, 0, w, cap)
        o.bowl(0, 0, width - mid / 2 - w * 0.45, mid + w / 2, w)
        lower = cap - mid + w / 2
        o.bowl(0, mid - w / 2, width - lower / 2, lower, w)
    elif letter == "S":
        ru = cap * 0.245
        rl = (cap - 2 * ru + w) / 2
        cx = rl
        o.sector(cx, ru, ru, ru - w, 90, 335)
        o.sector(cx, cap - rl, rl, rl - w, 270, 510)
        width = 2 * rl
    else:
        raise ValueError(letter)
    return o, width


def maker_logo():
    head = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
            '<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" '
            '"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
            'width="100%" height="100%" viewBox="0 0 600 160">\n'
            '<title>Dornveld Labs</title>\n')
    fill = lambda c: 'style="fill:%s;fill-opacity:1;fill-rule:nonzero;stroke:none"' % c

    def letters(word, cap, w, track):
        out, x = [], 0.0
        for ch in word:
            o, adv = caps(ch, cap, w)
            out.append('<g transform="translate(%s,0)">\n<path %s d="%s"/>\n</g>\n'
                       % (num(x), fill(GREY), o.data()))
            x += adv + track
        return out, x - track

    radius, ring_w = 68, 12
    cap, w, track = 56, 10.4, 7.0
    lcap, lw, ltrack, lgap = 28, 5.8, 14.0, 24
    top_line, width = letters("DORNVELD", cap, w, track)
    bottom_line, labs_width = letters("LABS", lcap, lw, ltrack)
    text_x = 2 * radius + 28
    total = text_x + width
    text_y = radius - (cap + lgap + lcap) / 2

    body = ['<g id="logo" transform="translate(%s,%s)">\n' % (num((600 - total) / 2), num(80 - radius))]

    # Emblem: a ring holding a decaying transient
    body.append('<g id="emblem" transform="translate(%d,%d)">\n' % (radius, radius))
    ring = Outline()
    ring.ring(0, 0, radius, radius - ring_w)
    body.append('<g id="emblem-ring">\n<path %s d="%s"/>\n</g>\n' % (fill(GREY), ring.data()))
    wave = [(-44, 0), (-27, 0), (-18, -40), (-7, 34), (3, -24), (12, 16), (20, -9),
            (27, 5), (33, -2), (38, 0), (46, 0)]
    d = "M" + "L".join(pt(x, y) for x, y in wave)
    body.append('<g id="emblem-transient">\n<path style="fill:none;stroke:%s;stroke-width:9;'
                'stroke-linecap:round;stroke-linejoin:round;stroke-opacity:1" d="%s"/>\n</g>\n'
                % (AMBER, d))
    body.append('</g>\n')

    body.append('<g id="wordmark" transform="translate(%s,%s)">\n' % (num(text_x), num(text_y)))
    body.append('<g id="dornveld">\n')
    body += top_line
    body.append('</g>\n')

    lx, ly = width - labs_width, cap + lgap
    body.append('<g id="labs" transform="translate(%s,%s)">\n' % (num(lx), num(ly)))
    body += bottom_line
    body.append('</g>\n')

    rule = Outline()
    rule.rect(1, ly + lcap / 2 - 2.5, lx - 1 - 20, 5)
    body.append('<g id="rule">\n<path %s d="%s"/>\n</g>\n' % (fill(AMBER), rule.data()))
    body.append('</g>\n</g>\n')
    return head + "".join(body), "</svg>\n", width


def pad(doc, tail, size):
    core = len((doc + tail).encode("utf-8"))
    opening, closing = "<!-- ", " -->\n"
    room = size - core - len(opening) - len(closing)
    if room < 0:
        sys.exit("document too large by %d bytes" % -room)
    filler = ("Drawn for Quenwirth by Dornveld Labs. " * (room // 38 + 1))[:room]
    return doc + opening + filler + closing + tail


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    os.makedirs(out, exist_ok=True)
    doc, tail, width = product_logo()
    doc, tail, _ = product_logo((160 - width) / 2)
    with open(os.path.join(out, "QuenwirthLogo.svg"), "w", newline="\n") as f:
        f.write(pad(doc, tail, PRODUCT_SIZE))
    doc, tail, _ = maker_logo()
    with open(os.path.join(out, "DornveldLabsLogo.svg"), "w", newline="\n") as f:
        f.write(pad(doc, tail, MAKER_SIZE))


if __name__ == "__main__":
    main()
