#!/usr/bin/env python3
"""Writes the case file RED99.CCC: a meshed transmission and distribution
network of 99 buses (or, with --buses 50, a smaller one of the same design).

  python3 examples/red99.py > examples/RED99.CCC
  python3 examples/red99.py --buses 50 > tests/data/RED50.CCC

Levels, on a 100 MVA base, clock index 1:
  GEN1-GEN6   generator terminals, each behind its step-up transformer
  T01-T14     220 kV meshed ring with chords and one double circuit
  SA, SB, SC  three 66 kV meshed groups, each fed from the ring by
              transformers of one phase shift (0, +30 and -30 degrees), so
              that every loop of the network closes with no net shift
  DA, DB, DC  13.2 kV meshed feeders fed from each group by D-YN units

The nine winding pairs YN/Y/D x YN/Y/D all appear between the ring and the
66 kV groups.  Every 66 kV group has a zero-sequence path to ground: SA
through its YN-YN unit, SB through its D-YN units, SC through the grounded
neutral of the cogeneration machine at SC2.
"""
import argparse


def fmt(v):
    return f"{v:7.4f}"


class Case:
    def __init__(self):
        self.lines, self.trafos, self.gens = [], [], []
        self.buses = []

    def bus(self, name):
        if name not in self.buses:
            self.buses.append(name)

    def line(self, a, b, r1, x1, k0=3.0):
        self.bus(a)
        self.bus(b)
        self.lines.append(f"{a:<6}{b:<6}{'':12}" + "".join(
            fmt(v) for v in (k0 * r1, k0 * x1, r1, x1)))

    def trafo(self, a, b, ca, cb, r1, x1, zn_from=(0.0, 0.0), zn_to=(0.0, 0.0)):
        self.bus(a)
        self.bus(b)
        values = (r1, 0.9 * x1, r1, x1) + zn_from + zn_to
        self.trafos.append(f"{a:<6}{b:<6} {ca:<2} {cb:<2} " + "".join(fmt(v) for v in values))

    def gen(self, bus, conn, z0, z1, z2, zn):
        self.bus(bus)
        values = z0 + z1 + z2 + zn
        self.gens.append(f"{bus:<6}       {conn:<2}    " + "".join(fmt(v) for v in values))


def vary(i, lo, hi, period=7):
    """A value between lo and hi that changes with i, the same on every run."""
    return round(lo + (hi - lo) * ((i * 3) % period) / (period - 1), 4)


def feeders(case, prefix, first, lengths, r, x, start_index):
    """Radial feeders from bus `first`: returns the names of their buses."""
    names = []
    n = first
    k = start_index
    for length in lengths:
        prev = f"{prefix}{first:02d}"
        for _ in range(length):
            n += 1
            name = f"{prefix}{n:02d}"
            case.line(prev, name, vary(k, *r), vary(k + 2, *x))
            names.append(name)
            prev = name
            k += 1
    return n, k


def build(small):
    c = Case()
    # Generators first: bus 1 is the first generator's bus.
    machines = [("GEN1", "T01", "D", "YN"), ("GEN2", "T04", "D", "YN"),
                ("GEN3", "T07", "D", "YN"), ("GEN4", "T10", None, None),
                ("GEN5", "T12", "YN", "YN"), ("GEN6", "T14", "D", "YN")]
    for i, (g, _, _, _) in enumerate(machines):
        c.gen(g, "YN", (0.0, vary(i, 0.04, 0.07)), (0.0020, vary(i, 0.15, 0.25)),
              (0.0020, vary(i, 0.12, 0.19)), (0.0, 0.02 if i % 2 == 0 else 0.0))
    c.gen("SC2", "YN", (0.0, 0.2000), (0.0050, 0.6667), (0.0050, 0.5000), (0.0, 0.0500))
    c.gen("DB10" if not small else "DB03", "YN", (0.0, 1.2000), (0.0200, 4.0000),
          (0.0200, 3.2000), (0.0, 0.1000))
    c.gen("DA15" if not small else "DA04", "Y", (0.0, 2.0000), (0.0300, 6.0000),
          (0.0300, 5.0000), (0.0, 0.0))

    # Step-up transformers: delta on the machine side, except GEN5 (YN-YN).
    for i, (g, t, cg, ct) in enumerate(machines):
        r1, x1 = 0.0020, vary(i, 0.08, 0.12)
        if cg is None:
            c.trafo(t, g, "YN", "D", r1, x1)  # written from the ring side
        else:
            c.trafo(g, t, cg, ct, r1, x1, zn_to=(0.0, 0.01) if ct == "YN" else (0.0, 0.0))

    # 220 kV ring T01-T14, chords across it, a second circuit T01-T02.
    ring = [f"T{i:02d}" for i in range(1, 15)]
    for i in range(14):
        c.line(ring[i], ring[(i + 1) % 14], vary(i, 0.004, 0.012), vary(i + 3, 0.03, 0.09))
    for i, (a, b) in enumerate([(1, 5), (2, 8), (3, 11), (4, 9), (6, 12), (7, 13), (10, 14),
                                (5, 10)]):
        c.line(f"T{a:02d}", f"T{b:02d}", vary(i + 1, 0.006, 0.014), vary(i, 0.05, 0.11))
    c.line("T01", "T02", vary(0, 0.004, 0.012), vary(3, 0.03, 0.09))

    # 66 kV groups, each a ring with a chord or two.
    def group(prefix, n, chords, base):
        names = [f"{prefix}{i}" for i in range(1, n + 1)]
        for i in range(n):
            c.line(names[i], names[(i + 1) % n], vary(base + i, 0.03, 0.08),
                   vary(base + i + 1, 0.10, 0.25))
        for j, (a, b) in enumerate(chords):
            c.line(f"{prefix}{a}", f"{prefix}{b}", vary(base + j, 0.04, 0.09),
                   vary(base + j, 0.12, 0.28))

    group("SA", 8, [(1, 5), (3, 7)], 0)
    group("SB", 5, [(1, 3)], 2)
    group("SC", 4, [(1, 3)], 4)
    # Ring to 66 kV: no shift into SA, +30 degrees into SB, -30 into SC.
    for i, (t, s, ca, cb) in enumerate([
            ("T02", "SA1", "YN", "YN"), ("T03", "SA3", "YN", "Y"), ("T05", "SA5", "Y", "YN"),
            ("T06", "SA7", "Y", "Y"), ("T13", "SA8", "D", "D"),
            ("T08", "SB1", "D", "YN"), ("T09", "SB3", "D", "YN"), ("T11", "SB5", "D", "Y"),
            ("T04", "SC1", "YN", "D"), ("T14", "SC3", "Y", "D")]):
        zn_to = (0.0, 0.02) if cb == "YN" else (0.0, 0.0)
        zn_from = (0.0, 0.01) if ca == "YN" else (0.0, 0.0)
        c.trafo(t, s, ca, cb, 0.0030, vary(i, 0.10, 0.15), zn_from, zn_to)

    # 13.2 kV: substations D-YN from the 66 kV buses, radial feeders closed
    # into meshes by ties.
    d_groups = {
        False: [("DA", [("SA2", [4, 4]), ("SA4", [4, 4]), ("SA6", [4, 5])],
                 [(5, 14), (9, 18), (14, 23), (18, 28), (3, 7), (12, 16)]),
                ("DB", [("SB2", [4, 5]), ("SB4", [4, 5])], [(5, 15), (10, 20), (3, 8), (13, 18)]),
                ("DC", [("SC2", [3, 3]), ("SC4", [3, 3])], [(4, 11), (7, 14), (3, 6)])],
        True: [("DA", [("SA2", [2]), ("SA4", [1])], [(3, 5)]),
               ("DB", [("SB2", [3])], [(1, 4)]),
               ("DC", [("SC2", [1]), ("SC4", [1])], [(2, 4)])],
    }[small]
    k = 0
    for prefix, subs, ties in d_groups:
        n = 0
        for s, lengths in subs:
            n += 1
            root = n
            c.trafo(s, f"{prefix}{root:02d}", "D", "YN", 0.0200, vary(k, 0.35, 0.50),
                    zn_to=(0.0, 0.05))
            n, k = feeders(c, prefix, root, lengths, (0.15, 0.40), (0.20, 0.50), k)
        for a, b in ties:
            c.line(f"{prefix}{a:02d}", f"{prefix}{b:02d}", vary(k, 0.20, 0.45),
                   vary(k + 1, 0.25, 0.55))
            k += 1
    return c


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--buses", type=int, choices=(50, 99), default=99)
    small = p.parse_args().buses == 50
    c = build(small)
    nb = len(c.buses)
    title = (f"RED MALLADA DE {nb} BARRAS: TRANSMISION 220 KV, SUBTRANSMISION 66 KV",
             "Y DISTRIBUCION 13.2 KV; 9 GENERADORES; LAS 9 CONEXIONES DE TRAFOS")
    out = [title[0], title[1], "    NB    NL    NT    NG    IH  V(PU)",
           f"{nb:6d}{len(c.lines):6d}{len(c.trafos):6d}{len(c.gens):6d}{1:6d}  1.0000",
           "LINEAS", *c.lines, "TRANSFORMADORES", *c.trafos, "GENERADORES", *c.gens]
    print("\n".join(out))


if __name__ == "__main__":
    main()
