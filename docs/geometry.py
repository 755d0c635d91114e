#!/usr/bin/env python3
"""Draws docs/geometry.svg: the worst-case position, to scale for the
default dimensions, with points 1 to 5 and every reported distance.

    python3 docs/geometry.py > docs/geometry.svg
"""
import math

L, R, H, D = 2.4, 0.6, 1.5, 1.0  # rod, crank radius, bottom height, bore

# The rod square to the crank; the formulas of the report.
dist = math.hypot(R, L)
c, s = L / dist, R / dist
t = s / c
phi = math.acos(c)
d34 = D / 2
d45 = (dist - H) * t
d35 = d34 - d45
d23 = d35 * c
d13 = d34 / c
d14 = d34 * t

# Points in the plane, crank centre O at the origin, cylinder axis up.
alpha = math.acos(R / dist)  # crank angle from the axis
O = (0.0, 0.0)
P = (R * math.sin(alpha), R * math.cos(alpha))  # crank pin
G = (0.0, dist)  # gudgeon pin
p4 = (0.0, H)
p3 = (d34, H)
p5 = (d45, H)
normal = (-math.cos(phi), -math.sin(phi))  # from 3 square to the rod
p2 = (p3[0] + d23 * normal[0], p3[1] + d23 * normal[1])
p1 = (p3[0] + d13 * normal[0], p3[1] + d13 * normal[1])
assert abs(p1[0]) < 1e-12 and abs(p1[1] - (H - d14)) < 1e-12

out = []


def emit(s):
    out.append(s)


class View:
    """World units to pixels, y up."""

    def __init__(self, ox, oy, scale, x0, y0):
        self.ox, self.oy, self.k, self.x0, self.y0 = ox, oy, scale, x0, y0

    def __call__(self, p):
        return (self.ox + (p[0] - self.x0) * self.k, self.oy - (p[1] - self.y0) * self.k)


def line(v, a, b, cls="thin", extra=""):
    (x1, y1), (x2, y2) = v(a), v(b)
    emit(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" class="{cls}" {extra}/>')


def text(x, y, s, cls="label", anchor="middle"):
    emit(f'<text x="{x:.1f}" y="{y:.1f}" class="{cls}" text-anchor="{anchor}">{s}</text>')


def point(v, p, name, dx, dy):
    x, y = v(p)
    emit(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="4" class="pt"/>')
    text(x + dx, y + dy, name, "pname")


def dim(v, a, b, off, label, ldx=0, ldy=0, at=0.5):
    """A dimension line between a and b, off pixels to the screen's right
    of a->b (below a line drawn left to right), labelled at fraction at."""
    (x1, y1), (x2, y2) = v(a), v(b)
    ln = math.hypot(x2 - x1, y2 - y1)
    nx, ny = -(y2 - y1) / ln, (x2 - x1) / ln
    ax, ay, bx, by = x1 + nx * off, y1 + ny * off, x2 + nx * off, y2 + ny * off
    emit(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{ax:.1f}" y2="{ay:.1f}" class="ext"/>')
    emit(f'<line x1="{x2:.1f}" y1="{y2:.1f}" x2="{bx:.1f}" y2="{by:.1f}" class="ext"/>')
    emit(f'<line x1="{ax:.1f}" y1="{ay:.1f}" x2="{bx:.1f}" y2="{by:.1f}" class="dim" '
         'marker-start="url(#arrow)" marker-end="url(#arrow)"/>')
    side = 1 if off >= 0 else -1
    mx = ax + (bx - ax) * at + nx * 13 * side + ldx
    my = ay + (by - ay) * at + ny * 13 * side + ldy
    text(mx, my + 4, label, "dimlabel")


W, HT = 960, 690
emit(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{HT}" viewBox="0 0 {W} {HT}">')
emit("""<defs>
  <marker id="arrow" viewBox="0 0 10 10" refX="5" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
    <path d="M 0 1 L 9 5 L 0 9 z" fill="#1f5fa8"/>
  </marker>
</defs>
<style>
  text { font-family: DejaVu Sans, Arial, sans-serif; }
  .title { font-size: 17px; font-weight: bold; fill: #222; }
  .note { font-size: 12px; fill: #444; }
  .label { font-size: 13px; fill: #222; }
  .pname { font-size: 15px; font-weight: bold; fill: #b0201a; }
  .dimlabel { font-size: 13px; fill: #1f5fa8; font-style: italic; }
  .thin { stroke: #555; stroke-width: 1; fill: none; }
  .axis { stroke: #777; stroke-width: 1; stroke-dasharray: 8 4 2 4; fill: none; }
  .wall { stroke: #222; stroke-width: 4; fill: none; }
  .bottom { stroke: #888; stroke-width: 1; stroke-dasharray: 4 3; fill: none; }
  .rod { stroke: #2b7a2b; stroke-width: 2.5; fill: none; }
  .crank { stroke: #8a5a00; stroke-width: 3; fill: none; }
  .perp { stroke: #b0201a; stroke-width: 1.5; fill: none; }
  .ext { stroke: #1f5fa8; stroke-width: 0.6; fill: none; }
  .dim { stroke: #1f5fa8; stroke-width: 1; fill: none; }
  .pt { fill: #b0201a; }
  .box { stroke: #b0201a; stroke-width: 1; stroke-dasharray: 3 3; fill: none; }
</style>
<rect width="100%" height="100%" fill="white"/>""")
text(W / 2, 30, "Worst case: the connecting rod square to the crank (default dimensions, to scale)", "title")

# Left: the whole mechanism.
v = View(230, 565, 170, 0, 0)
top = 2.85
for x in (-d34, d34):
    line(v, (x, H), (x, top), "wall")
text(v((-d34, top))[0] - 6, v((0, top - 0.05))[1], "cylinder wall", "note", "end")
line(v, (0, -0.7), (0, top + 0.05), "axis")
text(v((0, top))[0], v((0, top + 0.1))[1], "cylinder axis", "note")
line(v, (-d34 - 0.25, H), (d34 + 0.25, H), "bottom")
text(v((d34 + 0.27, H))[0], v((0, H))[1] - 6, "cylinder", "note", "start")
text(v((d34 + 0.27, H))[0], v((0, H))[1] + 9, "bottom", "note", "start")
cx, cy = v(O)
emit(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{R * v.k:.1f}" class="thin" stroke-dasharray="3 3"/>')
line(v, O, P, "crank")
line(v, P, G, "rod")
for p, r in ((O, 5), (P, 5), (G, 6)):
    x, y = v(p)
    emit(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="white" stroke="#222" stroke-width="2"/>')
text(cx - 10, cy + 22, "crank centre", "note", "end")
x, y = v(P)
text(x + 12, y + 16, "crank pin", "note", "start")
x, y = v(G)
text(x - 10, y - 12, "gudgeon pin", "note", "end")
# The right angle at the crank pin.
k = 0.09
u1 = ((O[0] - P[0]) / R, (O[1] - P[1]) / R)
u2 = ((G[0] - P[0]) / L, (G[1] - P[1]) / L)
a, b, cc = (P[0] + k * u1[0], P[1] + k * u1[1]), (P[0] + k * (u1[0] + u2[0]), P[1] + k * (u1[1] + u2[1])), (P[0] + k * u2[0], P[1] + k * u2[1])
emit('<polyline points="{}" class="thin"/>'.format(" ".join(f"{q[0]:.1f},{q[1]:.1f}" for q in map(v, (a, b, cc)))))
dim(v, O, G, -70, "dist", -6)
dim(v, P, O, 12, "radius", -6, 4)
dim(v, G, P, -18, "length", 10, 0, 0.78)
dim(v, O, (0, H), -140, "height", -10)
# phi at the gudgeon pin, between the axis and the rod.
gx, gy = v(G)
rr = 70
emit(f'<path d="M {gx:.1f} {gy + rr:.1f} A {rr} {rr} 0 0 0 {gx + rr * math.sin(phi):.1f} {gy + rr * math.cos(phi):.1f}" class="dim"/>')
text(gx + 30, gy + rr + 12, "phi", "dimlabel")
# Where the detail comes from.
bx1, by1 = v((-0.07, H + 0.12))
bx2, by2 = v((d34 + 0.05, H - 0.2))
emit(f'<rect x="{bx1:.1f}" y="{by1:.1f}" width="{bx2 - bx1:.1f}" height="{by2 - by1:.1f}" class="box"/>')

# Right: the bottom edge, enlarged.
dv = View(480, 470, 740, -0.06, H - 0.17)
text(dv((0.24, 0))[0], 84, f"Detail at the bottom edge of the cylinder, {dv.k / v.k:.0f} times larger", "label")
line(dv, (0, H - 0.19), (0, H + 0.22), "axis")
line(dv, (d34, H), (d34, H + 0.22), "wall")
line(dv, (-0.06, H), (d34 + 0.08, H), "bottom")
# The rod centreline across the detail.
ya, yb = H + 0.22, H - 0.17
line(dv, ((dist - ya) * t, ya), ((dist - yb) * t, yb), "rod")
text(dv(((dist - ya) * t, ya))[0] + 8, dv((0, ya))[1] + 14, "rod centreline", "note", "start")
line(dv, p3, p1, "perp")
# The right angle at point 2.
k = 0.018
ur = (math.sin(phi), -math.cos(phi))
a, b, cc = (p2[0] - k * normal[0], p2[1] - k * normal[1]), (p2[0] - k * normal[0] + k * ur[0], p2[1] - k * normal[1] + k * ur[1]), (p2[0] + k * ur[0], p2[1] + k * ur[1])
emit('<polyline points="{}" class="thin"/>'.format(" ".join(f"{q[0]:.1f},{q[1]:.1f}" for q in map(dv, (a, b, cc)))))
point(dv, p1, "1", 12, 20)
point(dv, p2, "2", -14, -8)
point(dv, p3, "3", 16, 6)
point(dv, p4, "4", 14, -8)
point(dv, p5, "5", 12, -10)
dim(dv, p4, p3, -70, "d34")
dim(dv, p5, p4, 34, "d45")
dim(dv, p3, p5, 34, "d35")
dim(dv, p2, p3, 30, "d23 = clearance", 6, 4)
dim(dv, p1, p2, 30, "d12", 0, 4)
dim(dv, p3, p1, -78, "d13", 0, 6)
dim(dv, p1, p4, -46, "d14", -8)
dim(dv, p5, p2, -26, "d25", 8, 0)

notes = [
    "1  where the perpendicular from 3 to the rod centreline meets the cylinder axis",
    "2  the foot of that perpendicular on the rod centreline",
    "3  the bottom edge of the cylinder wall, on the side the rod leans to",
    "4  the cylinder axis at the height of the cylinder bottom",
    "5  where the rod centreline crosses the bottom of the cylinder",
]
for i, n in enumerate(notes):
    text(470, 560 + 20 * i, n, "note", "start")
emit("</svg>")
print("\n".join(out))
