#!/usr/bin/python3
"""The numpy peer of clearance --csv, for bench/csv: what an engine builder
would write instead, vectorised over every engine at once, golden section
over the crossing and then two Newton steps on the analytic slope. Reads
length,radius,height,diameter rows, writes their least clearance and its
crank angle in degrees, and prints on standard error the engines a second
of the arithmetic alone and end to end, and, given clearance's own output,
the largest difference of the least clearance from it.

    bench/csv_numpy.py engines.csv out.csv [clearance-output.csv]
"""
import sys
import time

import numpy as np


def clearance(L, r, H, D, t):
    s, c = np.sin(t), np.cos(t)
    rho = r / L
    q = np.sqrt(1 - (rho * s) ** 2)
    return D / 2 * q + r * s * (H / L - rho * c - q)


def slope_and_curve(L, r, H, D, t, h=1e-5):
    # The analytic slope, and its derivative by a central difference of it.
    def slope(t):
        s, c = np.sin(t), np.cos(t)
        rho = r / L
        q = np.sqrt(1 - (rho * s) ** 2)
        dq = -rho * rho * s * c / q
        return D / 2 * dq + r * c * (H / L - rho * c - q) + r * s * (rho * s - dq)
    return slope(t), (slope(t + h) - slope(t - h)) / (2 * h)


def least(L, r, H, D):
    lo = np.where(H >= r, 0.0, np.arccos(np.clip(H / r, -1, 1)))
    hi = np.arccos(np.clip((r * r + H * H - L * L) / (2 * r * H), -1, 1))
    g = (np.sqrt(5) - 1) / 2
    a, b = lo.copy(), hi.copy()
    for _ in range(40):
        x1, x2 = b - g * (b - a), a + g * (b - a)
        left = clearance(L, r, H, D, x1) < clearance(L, r, H, D, x2)
        b = np.where(left, x2, b)
        a = np.where(left, a, x1)
    t = (a + b) / 2
    for _ in range(2):
        d1, d2 = slope_and_curve(L, r, H, D, t)
        t = np.clip(t - np.where(d2 > 0, d1 / d2, 0), lo, hi)
    return t, clearance(L, r, H, D, t)


def main():
    start = time.perf_counter()
    rows = np.loadtxt(sys.argv[1], delimiter=",", ndmin=2)
    L, r, H, D = rows.T
    compute = time.perf_counter()
    t, c = least(L, r, H, D)
    done = time.perf_counter()
    np.savetxt(sys.argv[2], np.column_stack([np.degrees(t), c]), delimiter=",", fmt="%.17g")
    end = time.perf_counter()
    n = len(rows)
    print("numpy arithmetic %d engines per second" % (n / (done - compute)), file=sys.stderr)
    print("numpy end to end %d engines per second" % (n / (end - start)), file=sys.stderr)
    if len(sys.argv) > 3:
        ours = np.genfromtxt(sys.argv[3], delimiter=",", skip_header=1, usecols=(8,))
        scale = np.maximum.reduce([L, r, np.abs(H), D])
        print("numpy against --csv: least clearance within %.1e of the largest dimension"
              % np.max(np.abs(ours - c) / scale), file=sys.stderr)


main()
