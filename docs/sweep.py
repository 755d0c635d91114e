#!/usr/bin/env python3
"""The clearance over a whole turn of the crank, against the report's.

The report takes the worst case to be the crank position in which the rod
is square to the crank. This sweep turns the crank through 360 degrees in
steps of 0.01 degree and measures, at each step, the perpendicular distance
from the cylinder's bottom edge (on the side the rod leans to) to the rod
centreline, while the rod crosses the cylinder bottom.

    python3 docs/sweep.py                       the two cases in README.md
    python3 docs/sweep.py LENGTH RADIUS HEIGHT DIAMETER
"""
import math
import sys


def report(length, radius, height, diameter):
    """d23 as the calculator computes it."""
    dist = math.hypot(radius, length)
    c, s = length / dist, radius / dist
    d35 = diameter * 0.5 - (dist - height) * (s / c)
    return d35 * c


def sweep(length, radius, height, diameter):
    """The least clearance over a turn, and the crank angle from top dead
    centre where it occurs."""
    best = (math.inf, 0.0)
    ex, ey = diameter / 2, height  # the bottom edge
    for step in range(36000):
        theta = math.radians(step / 100)
        px, py = radius * math.sin(theta), radius * math.cos(theta)  # crank pin
        gy = py + math.sqrt(length * length - px * px)  # gudgeon pin on the axis
        if not py < height < gy:
            continue
        ux, uy = -px / length, (gy - py) / length  # along the rod, pin to pin
        clearance = (ex - px) * uy - (ey - py) * ux
        best = min(best, (clearance, step / 100))
    return best


def row(dims):
    least, angle = sweep(*dims)
    worst = report(*dims)
    alpha = math.degrees(math.acos(dims[1] / math.hypot(dims[1], dims[0])))
    print(f"{' '.join(f'{d:g}' for d in dims):<22} report {worst:.4f} at {alpha:.1f} deg, "
          f"least {least:.4f} at {angle:.1f} deg, report over by {worst - least:.4f} "
          f"({(worst - least) / least * 100:.1f} %)")


if __name__ == "__main__":
    if len(sys.argv) == 5:
        row(tuple(float(a) for a in sys.argv[1:]))
    else:
        print("length radius height diameter")
        row((2.4, 0.6, 1.5, 1.0))
        row((150, 45, 60, 90))
