#!/usr/bin/env python3
"""Draws docs/geometry.svg: the report's position, to scale for the default
dimensions, with points 1 to 5 and every reported distance, and the rod
dashed where the clearance is least over a whole turn of the crank.

    python3 docs/geometry.py > docs/geometry.svg
    python3 docs/geometry.py --numbers    the figure's numbers, as the
                                          calculator's --turn prints them
"""
import math
import sys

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
d12 = d13 - d23
d14 = d34 * t
d25 = d35 * s

# Points in the plane, crank center O at the origin, cylinder axis up.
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


# Over a whole turn: at crank angle th the crank pin is on the crank circle
# and the gudgeon pin on the axis a rod's length from it. The clearance is
# the distance of the edge 3 from their line, on the far side from the axis.
def pins(th):
    px, py = R * math.sin(th), R * math.cos(th)
    return (px, py), (0.0, py + math.sqrt(L * L - px * px))


def clearance(th):
    (px, py), (gx, gy) = pins(th)
    ux, uy = (gx - px) / L, (gy - py) / L
    return (p3[0] - px) * uy - (p3[1] - py) * ux


def crosses(th):
    (_, py), (_, gy) = pins(th)
    return py < H < gy


# Where the rod crosses the bottom, sampled every 0.01 degree, then the
# best sample refined by golden sections.
best = min((clearance(math.radians(i / 100)), i) for i in range(18001) if crosses(math.radians(i / 100)))[1]
a, b = math.radians(max(best - 1, 0) / 100), math.radians(min(best + 1, 18000) / 100)
g = (math.sqrt(5) - 1) / 2
for _ in range(100):
    x1, x2 = b - g * (b - a), a + g * (b - a)
    if clearance(x1) < clearance(x2):
        b = x2
    else:
        a = x1
theta_least = (a + b) / 2
least = clearance(theta_least)
P_least, G_least = pins(theta_least)
phi_least = math.asin(R * math.sin(theta_least) / L)

if sys.argv[1:] == ["--numbers"]:
    deg = 57.295779513082195  # the report's own factor
    for label, v in (("Phi", phi * deg), ("Distance, gudgeon pin to crank center", dist), ("d34", d34),
                     ("d45", d45), ("d35", d35), ("d23", d23), ("d13", d13), ("d12", d12), ("d14", d14),
                     ("d25", d25), ("Crank angle from top dead center", math.degrees(theta_least)),
                     ("Phi at the least", math.degrees(phi_least)), ("Clearance at the least", least)):
        print(f"{label} = {v:.4f}")
    sys.exit(0)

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


W, HT = 960, 720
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
  .least { stroke: #2b7a2b; stroke-width: 1.5; stroke-dasharray: 7 4; opacity: 0.75; fill: none; }
  .leastcrank { stroke: #8a5a00; stroke-width: 1.5; stroke-dasharray: 7 4; opacity: 0.75; fill: none; }
  .leastnote { font-size: 12px; fill: #2b7a2b; }
  .leastarc { stroke: #2b7a2b; stroke-width: 1.2; fill: none; }
</style>
<rect width="100%" height="100%" fill="white"/>""")
text(W / 2, 30, "The report's position: the connecting rod square to the crank (default dimensions, to scale)", "title")

# Left: the whole mechanism.
v = View(230, 565, 170, 0, 0)
top = 2.85
WALL = 2  # half the wall stroke, in pixels: its inner face is the bore
for x in (-d34 - WALL / v.k, d34 + WALL / v.k):
    line(v, (x, H), (x, top), "wall")
text(v((-d34, top))[0] - 6, v((0, top - 0.05))[1], "cylinder wall", "note", "end")
line(v, (0, -0.7), (0, top + 0.05), "axis")
text(v((0, top))[0], v((0, top + 0.1))[1], "cylinder axis", "note")
line(v, (-d34 - 0.25, H), (d34 + 0.25, H), "bottom")
text(v((d34 + 0.27, H))[0], v((0, H))[1] - 6, "cylinder", "note", "start")
text(v((d34 + 0.27, H))[0], v((0, H))[1] + 9, "bottom", "note", "start")
cx, cy = v(O)
emit(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{R * v.k:.1f}" class="thin" stroke-dasharray="3 3"/>')
# The rod and crank where the clearance is least over a turn, dashed.
line(v, O, P_least, "leastcrank")
line(v, P_least, G_least, "least")
# The crank angle of the least, from top dead center (up the axis) to the
# dashed crank, as an arc at the crank center.
cx, cy = v(O)
ra = 46
emit(f'<path d="M {cx:.1f} {cy - ra:.1f} A {ra} {ra} 0 0 1 {cx + ra * math.sin(theta_least):.1f} '
     f'{cy - ra * math.cos(theta_least):.1f}" class="leastarc"/>')
half = theta_least / 2
text(cx + (ra + 22) * math.sin(half), cy - (ra + 22) * math.cos(half) + 4, f"{math.degrees(theta_least):.1f}°",
     "leastnote")
text(30, HT - 14, f"Dashed: the crank and the rod where the clearance is least over a whole turn, "
     f"{least:.4f} with the crank {math.degrees(theta_least):.1f}° from top dead center", "leastnote", "start")
line(v, O, P, "crank")
line(v, P, G, "rod")
for p, r in ((O, 5), (P, 5), (G, 6)):
    x, y = v(p)
    emit(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="white" stroke="#222" stroke-width="2"/>')
text(cx - 10, cy + 22, "crank center", "note", "end")
x, y = v(P)
text(x + 12, y + 16, "crank pin", "note", "start")
x, y = v(G)
# Two lines, to stay between the axis and the wall.
text(x + 10, y - 28, "gudgeon", "note", "start")
text(x + 10, y - 14, "pin", "note", "start")
# The right angle at the crank pin.
k = 0.09
u1 = ((O[0] - P[0]) / R, (O[1] - P[1]) / R)
u2 = ((G[0] - P[0]) / L, (G[1] - P[1]) / L)
a, b, cc = (P[0] + k * u1[0], P[1] + k * u1[1]), (P[0] + k * (u1[0] + u2[0]), P[1] + k * (u1[1] + u2[1])), (P[0] + k * u2[0], P[1] + k * u2[1])
emit('<polyline points="{}" class="thin"/>'.format(" ".join(f"{q[0]:.1f},{q[1]:.1f}" for q in map(v, (a, b, cc)))))
dim(v, O, G, -70, "dist", -6)
dim(v, O, P, 16, "radius", 0, 2)
dim(v, G, P, -18, "length", 10, 0, 0.78)
dim(v, O, (0, H), -140, "height", -10)
# The bore, across the walls below their tops.
dim(v, (-d34, top - 0.05), (d34, top - 0.05), 0, "diameter", 0, 10, 0.25)
# phi at the gudgeon pin, between the axis and the rod.
gx, gy = v(G)
rr = 70
emit(f'<path d="M {gx:.1f} {gy + rr:.1f} A {rr} {rr} 0 0 0 {gx + rr * math.sin(phi):.1f} {gy + rr * math.cos(phi):.1f}" class="dim"/>')
# Inside the wedge, below the arc, clear of the rod and the axis.
text(gx + (rr + 16) * math.sin(phi / 2), gy + (rr + 16) * math.cos(phi / 2) + 4, "φ", "dimlabel")
# Where the detail comes from.
bx1, by1 = v((-0.07, H + 0.12))
bx2, by2 = v((d34 + 0.05, H - 0.2))
emit(f'<rect x="{bx1:.1f}" y="{by1:.1f}" width="{bx2 - bx1:.1f}" height="{by2 - by1:.1f}" class="box"/>')

# Right: the bottom edge, enlarged.
dv = View(480, 470, 740, -0.06, H - 0.17)
text(dv((0.24, 0))[0], 84, f"Detail at the bottom edge of the cylinder, {dv.k / v.k:.2f} times larger", "label")
line(dv, (0, H - 0.19), (0, H + 0.22), "axis")
line(dv, (d34 + WALL / dv.k, H), (d34 + WALL / dv.k, H + 0.22), "wall")
line(dv, (-0.06, H), (d34 + 0.08, H), "bottom")
# The rod centerline across the detail.
ya, yb = H + 0.22, H - 0.17
line(dv, ((dist - ya) * t, ya), ((dist - yb) * t, yb), "rod")
text(dv(((dist - ya) * t, ya))[0] + 8, dv((0, ya))[1] + 14, "rod centerline", "note", "start")
# The rod at the least clearance, across the detail.
def least_x(y):
    return P_least[0] + (y - P_least[1]) * (G_least[0] - P_least[0]) / (G_least[1] - P_least[1])
line(dv, (least_x(H + 0.03), H + 0.03), (least_x(yb), yb), "least")
x, y = dv((least_x(H + 0.03), H + 0.03))
text(x + 8, y - 30, f"least, {least:.4f}", "leastnote", "start")
line(dv, p3, p1, "perp")
# The right angle at point 2.
k = 0.018
ur = (math.sin(phi), -math.cos(phi))
a, b, cc = (p2[0] - k * normal[0], p2[1] - k * normal[1]), (p2[0] - k * normal[0] + k * ur[0], p2[1] - k * normal[1] + k * ur[1]), (p2[0] + k * ur[0], p2[1] + k * ur[1])
emit('<polyline points="{}" class="thin"/>'.format(" ".join(f"{q[0]:.1f},{q[1]:.1f}" for q in map(dv, (a, b, cc)))))
point(dv, p1, "1", 12, 20)
point(dv, p2, "2", -14, -8)
point(dv, p3, "3", 16, -8)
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
    "1  where the perpendicular from 3 to the rod centerline meets the cylinder axis",
    "2  the foot of that perpendicular on the rod centerline",
    "3  the bottom edge of the cylinder wall, on the side the rod leans to",
    "4  the cylinder axis at the height of the cylinder bottom",
    "5  where the rod centerline crosses the bottom of the cylinder",
]
for i, n in enumerate(notes):
    text(470, 560 + 20 * i, n, "note", "start")
emit("</svg>")
print("\n".join(out))
