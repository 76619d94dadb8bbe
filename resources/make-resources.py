#!/usr/bin/env python3
"""Draws Dravik's own marker icons and cursors and writes them beside this script.

The marker icons are 16 x 16 true-colour TGA images of 32 bits per pixel (blue, green, red, alpha,
bottom row first, 18-byte header, 1042 bytes each): the 3D view hands their pixels to OpenGL as
they are. The cursors are 32 x 32 XPM images, black outline around a white body; their hot spots
live beside the cursor table in src/app/Resources.cpp. Run it again after changing a picture:

    python3 resources/make-resources.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- A tiny rasteriser --------------------------------------------------------------------------

class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[None] * size for _ in range(size)]  # None = transparent

    def put(self, x, y, value):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = value

    def get(self, x, y):
        if 0 <= x < self.size and 0 <= y < self.size:
            return self.px[y][x]
        return None

    def polygon(self, points, value):
        """Fills a polygon by sampling pixel centres (even-odd rule)."""
        for y in range(self.size):
            for x in range(self.size):
                if inside(points, x + 0.5, y + 0.5):
                    self.px[y][x] = value

    def line(self, x0, y0, x1, y1, value, width=1.0):
        """A stroke of the given width between two points (pixel-centre distance test)."""
        for y in range(self.size):
            for x in range(self.size):
                if seg_dist(x + 0.5, y + 0.5, x0, y0, x1, y1) <= width / 2:
                    self.px[y][x] = value

    def polyline(self, points, value, width=1.0):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], value, width)

    def disc(self, cx, cy, r, value):
        for y in range(self.size):
            for x in range(self.size):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    self.px[y][x] = value

    def ring(self, cx, cy, r, value, width=1.0, a0=0.0, a1=360.0):
        for y in range(self.size):
            for x in range(self.size):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                if abs(math.hypot(dx, dy) - r) > width / 2:
                    continue
                ang = math.degrees(math.atan2(dy, dx)) % 360
                if (a0 <= ang <= a1) if a0 <= a1 else (ang >= a0 or ang <= a1):
                    self.px[y][x] = value

    def outline(self, body, edge):
        """Adds an edge pixel around every body pixel (8-neighbourhood)."""
        grow = []
        for y in range(self.size):
            for x in range(self.size):
                if self.px[y][x] is not None:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        if self.get(x + dx, y + dy) == body:
                            grow.append((x, y))
                            break
                    else:
                        continue
                    break
        for x, y in grow:
            self.px[y][x] = edge


def inside(points, x, y):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def seg_dist(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    if dx == 0 and dy == 0:
        return math.hypot(px - x0, py - y0)
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def arrow_head(c, tip, direction, value, length=5.0, half=4.0):
    """A filled triangular head with its tip at `tip`, pointing along `direction` (degrees)."""
    a = math.radians(direction)
    ux, uy = math.cos(a), math.sin(a)
    bx, by = tip[0] - ux * length, tip[1] - uy * length
    c.polygon([tip, (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)], value)


# ---- Cursors ----------------------------------------------------------------------------------------

W, K = "w", "k"  # white body, black edge


def pointer(c, scale=1.0, ox=0, oy=0):
    pts = [(1, 1), (1, 18), (5, 14), (8, 21), (11, 20), (8, 13), (13, 13)]
    c.polygon([(ox + x * scale + 0.5, oy + y * scale + 0.5) for x, y in pts], W)


def four_arrows(c, cx, cy, r, width=2.0, head=5.0):
    c.line(cx - r + 3, cy, cx + r - 3, cy, W, width)
    c.line(cx, cy - r + 3, cx, cy + r - 3, W, width)
    for ang, (tx, ty) in ((0, (cx + r, cy)), (180, (cx - r, cy)), (90, (cx, cy + r)),
                          (270, (cx, cy - r))):
        arrow_head(c, (tx, ty), ang, W, head, head * 0.8)


def magnifier(c, cx, cy, r):
    c.ring(cx, cy, r, W, 2.0)
    c.line(cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 8, cy + r * 0.7 + 8, W, 3.0)


def double_arrow(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, W, 2.0)
    ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
    arrow_head(c, (x1, y1), ang, W)
    arrow_head(c, (x0, y0), ang + 180, W)


def circular_arrow(c, cx, cy, r, a0, a1):
    c.ring(cx, cy, r, W, 2.0, a0, a1)
    a = math.radians(a1)
    tip = (cx + r * math.cos(a), cy + r * math.sin(a))
    arrow_head(c, tip, a1 + 90, W)


def hand(c, closed):
    c.polygon([(9, 14), (23, 14), (23, 24), (19, 29), (12, 29), (9, 24)], W)  # palm
    fingers = [(11.5, 8 if not closed else 12), (14.5, 6 if not closed else 11),
               (17.5, 6 if not closed else 11), (20.5, 8 if not closed else 12)]
    for x, top in fingers:
        c.line(x, top, x, 16, W, 3.0)
    if closed:
        c.line(9, 18, 6, 16, W, 3.0)
    else:
        c.line(9, 20, 4, 13, W, 3.0)


def cursor(name, hot, draw):
    c = Canvas(32)
    draw(c)
    c.outline(W, K)
    return name, hot, c


CURSORS = [
    cursor("ZOOM", (12, 12), lambda c: (magnifier(c, 12, 12, 8), c.line(8, 12, 16, 12, K, 1.5),
                                        c.line(12, 8, 12, 16, K, 1.5))),
    cursor("PAN", (15, 15), lambda c: four_arrows(c, 15, 15, 13, 2.0)),
    cursor("ROTXY", (15, 15), lambda c: (circular_arrow(c, 15, 15, 11, 200, 340),
                                         circular_arrow(c, 15, 15, 11, 20, 160))),
    cursor("PER", (15, 4), lambda c: (c.line(15, 4, 4, 28, W, 2.0), c.line(15, 4, 26, 28, W, 2.0),
                                      c.ring(15, 4, 18, W, 2.0, 70, 110))),
    cursor("ZOOM2", (15, 15), lambda c: (double_arrow(c, 15, 2, 15, 29), c.disc(15, 15, 4, W))),
    cursor("MOVE", (1, 1), lambda c: (pointer(c), four_arrows(c, 22, 22, 9, 1.0, 3.5))),
    cursor("ROTZ", (15, 15), lambda c: (circular_arrow(c, 15, 15, 11, 300, 240),
                                        c.disc(15, 15, 2.5, W))),
    cursor("SELECT", (1, 1), lambda c: (pointer(c), c.polygon([(17, 20), (27, 20), (27, 30),
                                                                (17, 30)], W))),
    cursor("ROTATE", (1, 1), lambda c: (pointer(c), circular_arrow(c, 22, 22, 7, 300, 210))),
    cursor("SCALE", (1, 1), lambda c: (pointer(c), double_arrow(c, 15, 29, 29, 15))),
    cursor("FILL", (27, 26), lambda c: (c.polygon([(6, 14), (16, 4), (26, 14), (16, 24)], W),
                                        c.disc(27, 22, 3, W))),
    cursor("GETFILL", (2, 29), lambda c: (c.line(3, 28, 20, 11, W, 3.0),
                                          c.disc(23, 8, 5, W))),
    cursor("ERASE", (6, 26), lambda c: c.polygon([(4, 22), (18, 8), (28, 18), (14, 32 - 0.5)], W)),
    cursor("OPENHAND", (15, 16), lambda c: hand(c, False)),
    cursor("CLOSEDHAND", (15, 18), lambda c: hand(c, True)),
    cursor("UPDOWN", (15, 15), lambda c: double_arrow(c, 15, 2, 15, 29)),
]


def write_xpm(path, name, canvas):
    palette = {None: " ", W: ".", K: "#"}
    lines = ['/* XPM */', 'static const char *%s[] = {' % name.lower(),
             '"%d %d 3 1",' % (canvas.size, canvas.size),
             '"  c None",', '". c #FFFFFF",', '"# c #000000",']
    rows = ['"%s"' % "".join(palette[v] for v in row) for row in canvas.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---- Marker icons ----------------------------------------------------------------------------------

def icon(name, draw):
    c = Canvas(16)
    draw(c)
    return name, c


def star(c):
    pts = []
    for i in range(10):
        r = 7.5 if i % 2 == 0 else 3.2
        a = math.radians(-90 + 36 * i)
        pts.append((8 + r * math.cos(a), 8.3 + r * math.sin(a)))
    c.polygon(pts, (255, 220, 40, 255))
    c.outline((255, 220, 40, 255), (120, 80, 0, 255))


def dummy(c):
    cyan, dark = (60, 220, 255, 255), (0, 70, 110, 255)
    c.line(2, 8, 14, 8, cyan, 1.6)
    c.line(8, 2, 8, 14, cyan, 1.6)
    c.ring(8, 8, 4.5, cyan, 1.4)
    c.outline(cyan, dark)


def build(c):
    wall, edge = (230, 180, 110, 255), (90, 50, 10, 255)
    c.polygon([(2, 15), (2, 6), (5, 6), (5, 3), (7, 3), (7, 6), (9, 6), (9, 3), (11, 3), (11, 6),
               (14, 6), (14, 15)], wall)
    c.polygon([(6.5, 15), (6.5, 10), (9.5, 10), (9.5, 15)], edge)
    c.outline(wall, edge)


def light(c):
    glass, base, edge = (255, 245, 150, 255), (150, 150, 160, 255), (90, 70, 0, 255)
    c.disc(8, 6.5, 5, glass)
    c.polygon([(5.5, 10), (10.5, 10), (10, 14), (6, 14)], base)
    c.outline(glass, edge)
    c.outline(base, edge)


def pyramid(c):
    face, side, edge = (255, 150, 40, 255), (200, 90, 10, 255), (90, 30, 0, 255)
    c.polygon([(8, 1), (1.5, 14.5), (8, 14.5)], face)
    c.polygon([(8, 1), (8, 14.5), (14.5, 14.5)], side)
    c.outline(face, edge)
    c.outline(side, edge)


ICONS = [icon("DUMMY", dummy), icon("STAR", star), icon("BUILD", build), icon("LIGHT", light),
         icon("PYRAMID", pyramid)]


def write_tga(path, canvas):
    n = canvas.size
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, n, n, 32, 8)
    out = bytearray(header)
    for row in reversed(canvas.px):  # bottom row first
        for v in row:
            r, g, b, a = v if v is not None else (0, 0, 0, 0)
            out += bytes((b, g, r, a))
    assert len(out) == 18 + n * n * 4
    with open(path, "wb") as f:
        f.write(out)


def main():
    os.makedirs(os.path.join(HERE, "cursors"), exist_ok=True)
    os.makedirs(os.path.join(HERE, "icons"), exist_ok=True)
    for name, _hot, canvas in CURSORS:
        write_xpm(os.path.join(HERE, "cursors", name + ".xpm"), name, canvas)
    for name, canvas in ICONS:
        write_tga(os.path.join(HERE, "icons", name + ".tga"), canvas)
    print("hot spots:", {name: hot for name, hot, _ in CURSORS})


if __name__ == "__main__":
    main()
