#!/usr/bin/env python3
"""Coefficients of the arctangent polynomial of src/report/polar.cpp.

The angle is reduced to |u| <= tan(pi/12) (plus a little, for the rounding
of the sector test) and there approximated by the odd polynomial

    atan(u) ~ u + u^3 (c0 + c1 u^2 + ... + c(n-1) u^(2n-2)).

The c are the minimax (Remez) fit of the *relative* error on that interval,
worked out here in 60-digit arithmetic and rounded to double.  The script
then checks the rounded coefficients: it evaluates the relative error
exactly (the polynomial with the double coefficients, against atan in
high precision) at a dense set of points, bounds what lies between them by
the largest slope of the error times half the spacing, and prints the bound.

    python3 tools/atan_coefficients.py [TERMS]      (default 5, as used)

Needs only mpmath (Debian's python3-mpmath).
"""
import sys

import mpmath as mp

mp.mp.dps = 60

# The sector test compares b against a * tan(pi/12) in double; the reduced
# argument may pass tan(pi/12) by a few units in the last place.  The fit
# covers a margin far beyond that.
U = mp.mpf("0.26795")  # tan(pi/12) = 0.2679491924...
W = U * U


def g(w):
    """(atan(sqrt w) - sqrt w) / sqrt(w)^3 by its series (w < 1)."""
    s, term, k = mp.mpf(0), mp.mpf(1), 1
    while True:
        add = (-1) ** k * term / (2 * k + 1)
        s += add
        if abs(add) < mp.mpf(10) ** (-70):
            return s
        term *= w
        k += 1


def weight(w):
    """u^3 / atan(u) with u = sqrt(w): turns the error in P into the
    relative error of the arctangent."""
    u = mp.sqrt(w)
    return w * u / mp.atan(u) if w > 0 else mp.mpf(0)


def poly(c, w):
    s = mp.mpf(0)
    for ck in reversed(c):
        s = s * w + ck
    return s


def err(c, w):
    return weight(w) * (poly(c, w) - g(w))


def remez(n, iters=30):
    # Reference: n + 1 points (n coefficients plus the level).
    m = n + 1
    ref = [W * (1 - mp.cos(mp.pi * (i + 0.5) / m)) / 2 for i in range(m)]
    ref[-1] = W
    grid = [W * mp.mpf(i) / 4000 for i in range(1, 4001)]
    for _ in range(iters):
        a = mp.matrix(m, m)
        b = mp.matrix(m, 1)
        for i, w in enumerate(ref):
            wt = weight(w)
            for j in range(n):
                a[i, j] = wt * w ** j
            a[i, n] = (-1) ** i
            b[i] = wt * g(w)
        sol = mp.lu_solve(a, b)
        c = [sol[j] for j in range(n)]
        e = [err(c, w) for w in grid]
        # Local extrema of the error, alternating in sign.
        ext = []
        for i in range(len(grid)):
            left = e[i - 1] if i > 0 else None
            right = e[i + 1] if i + 1 < len(grid) else None
            if (left is None or abs(e[i]) >= abs(left)) and (right is None or abs(e[i]) >= abs(right)):
                if ext and mp.sign(e[ext[-1]]) == mp.sign(e[i]):
                    if abs(e[i]) > abs(e[ext[-1]]):
                        ext[-1] = i
                else:
                    ext.append(i)
        while len(ext) > m:  # drop the smallest end
            if abs(e[ext[0]]) < abs(e[ext[-1]]):
                ext.pop(0)
            else:
                ext.pop()
        if len(ext) < m:
            break
        ref = [grid[i] for i in ext]
    return c


def check(cd):
    """Bound of the relative error with the double coefficients cd."""
    c = [mp.mpf(x) for x in cd]

    def rel(u):
        p = u + u ** 3 * poly(c, u * u)
        t = mp.atan(u)
        return (p - t) / t

    pts = 20000
    h = U / pts
    worst = max(abs(rel(U * (i + mp.mpf(0.5)) / pts)) for i in range(pts))
    slope = max(abs(mp.diff(rel, U * (i + mp.mpf(0.5)) / 200)) for i in range(200))
    # The slope is itself sampled; it is doubled to cover its own peaks.
    return worst, worst + 2 * slope * h / 2


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    c = remez(n)
    cd = [float(x) for x in c]
    worst, bound = check(cd)
    print(f"# {n} terms on |u| <= {mp.nstr(U, 6)}")
    for k, x in enumerate(cd):
        print(f"  c{k} = {x!r}  ({x.hex()})")
    print(f"  largest relative error sampled: {mp.nstr(worst, 4)}")
    print(f"  bound with the slope between samples: {mp.nstr(bound, 4)}"
          f" = 2^{mp.nstr(mp.log(bound, 2), 4)}")


if __name__ == "__main__":
    main()
