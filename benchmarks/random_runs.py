#!/usr/bin/env python3
"""Random whole runs through two builds of kestro, compared byte for byte.

Makes RUNS random valid cases, each with the answers of a complete run, runs
both programs on each in folders of their own, and counts the runs whose
report (NAME.SAL), screen or exit status differ.  Used to measure how often
a build whose long double is not the x87 80-bit format changes a printed
digit (see docs/install.md):

    benchmarks/random_runs.py build/kestro build-ld64/kestro [--runs 200] [--seed 1]

and the Windows build under wine against the Linux one, where each LF of the
Linux run must be CR LF in the Windows run and nothing else may differ:

    benchmarks/random_runs.py build/kestro "/usr/lib/wine/wine64 build-windows/kestro.exe" --crlf

A case is a connected network of 2 to 25 buses within the 50 elements of
the tables: a random spanning tree of lines and two-winding transformers,
some more of them closing meshes, 1 to 5 generators on distinct buses.
Connections of windings and generators are drawn from YN, Y and D (a
network is drawn again when a part of its zero-sequence network joining
two or more buses has no path to earth: the program refuses such a case as
singular), the clock index from 0 to 11 (a network is drawn again when the
phase shifts around one of its loops do not add up to a whole turn, which
the program refuses too), the prefault voltage is 1.0 (written as 0) or
0.95 to 1.10 pu; impedances lie in the ranges of transmission and
distribution data in per unit, written with four decimals.  Each run
computes 1 to 6 faults of random type at random buses, through a fault
impedance that is zero or a few hundredths of a per unit.
"""

import argparse
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile

MAX_BUSES = 25
MAX_ELEMENTS = 50
CONNECTIONS = ["YN", "Y ", "D "]


def f74(x):
    return "%7.4f" % x


def u(rng, lo, hi):
    return round(rng.uniform(lo, hi), 4)


def zero_sequence_floats(buses, lines, transformers, generators):
    """True when some part of the zero-sequence network joins two or more
    buses but has no path to earth: its admittance matrix is singular and
    the case is refused.  A bus with no zero-sequence branch at all is its
    own island, which the program handles."""
    parent = {b: b for b in buses + ["earth"]}

    def root(b):
        while parent[b] != b:
            b = parent[b]
        return b

    def join(a, b):
        parent[root(a)] = root(b)

    for a, b in lines:
        join(a, b)
    for a, b, ca, cb in transformers:
        if ca == "YN" and cb == "YN":
            join(a, b)
        elif ca == "YN" and cb == "D ":
            join(a, "earth")
        elif ca == "D " and cb == "YN":
            join(b, "earth")
    for g, c in generators:
        if c == "YN":
            join(g, "earth")
    sizes = {}
    for b in buses:
        sizes[root(b)] = sizes.get(root(b), 0) + 1
    return any(n > 1 and r != root("earth") for r, n in sizes.items())


def loop_shifts_disagree(buses, lines, transformers, clock):
    """True when some loop of lines and transformers has phase shifts that
    do not add up to a whole turn: the program refuses such a case.  A
    transformer from a delta to a wye winding shifts by clock x 30 degrees,
    one from a wye to a delta by as much the other way."""
    parent = {b: b for b in buses}
    angle = {b: 0 for b in buses}  # relative to parent[b]

    def root(b):
        total = 0
        while parent[b] != b:
            total += angle[b]
            b = parent[b]
        return b, total % 360

    def shift(ca, cb):
        if ca == "D " and cb != "D ":
            return clock * 30
        if ca != "D " and cb == "D ":
            return -clock * 30
        return 0

    branches = [(a, b, 0) for a, b in lines] + [(a, b, shift(ca, cb)) for a, b, ca, cb in transformers]
    for a, b, s in branches:
        (ra, at_a), (rb, at_b) = root(a), root(b)
        if ra != rb:
            parent[rb] = ra
            angle[rb] = (at_a + s - at_b) % 360
        elif (at_b - at_a - s) % 360 != 0:
            return True
    return False


def random_case(rng, name):
    while True:
        case = draw_case(rng, name)
        if case is not None:
            return case


def draw_case(rng, name):
    nb = rng.randint(2, MAX_BUSES)
    buses = ["B%02d" % (i + 1) for i in range(nb)]
    rng.shuffle(buses)
    ng = rng.randint(1, min(5, nb))
    # Spanning tree: each bus after the first hangs from one before it.
    edges = [(buses[rng.randrange(i)], buses[i]) for i in range(1, nb)]
    room = MAX_ELEMENTS - ng - len(edges)
    for _ in range(rng.randint(0, min(room, nb))):
        a, b = rng.sample(buses, 2) if nb > 1 else (buses[0], buses[0])
        edges.append((a, b))
    lines, transformers = [], []
    for a, b in edges:
        (transformers if rng.random() < 0.3 else lines).append((a, b))
    transformers = [(a, b, rng.choice(CONNECTIONS), rng.choice(CONNECTIONS)) for a, b in transformers]
    generators = [(g, rng.choice(CONNECTIONS)) for g in rng.sample(buses, ng)]
    if zero_sequence_floats(buses, lines, transformers, generators):
        return None
    clock = rng.randint(0, 11)
    if loop_shifts_disagree(buses, lines, transformers, clock):
        return None
    prefault = 0.0 if rng.random() < 0.5 else u(rng, 0.95, 1.10)

    out = ["CASO ALEATORIO %s" % name, "RED DE %d BARRAS" % nb,
           "    NB    NL    NT    NG    IH  V(PU)",
           "%6d%6d%6d%6d%6d%8.4f" % (nb, len(lines), len(transformers), ng, clock, prefault),
           "LINEAS"]
    for a, b in lines:
        r1, x1 = u(rng, 0.005, 0.1), u(rng, 0.05, 0.4)
        r0, x0 = u(rng, 2 * r1, 4 * r1), u(rng, 2 * x1, 3.5 * x1)
        out.append("%-6s%-6s%s%s%s%s%s" % (a, b, " " * 12, f74(r0), f74(x0), f74(r1), f74(x1)))
    out.append("TRANSFORMADORES")
    for a, b, ca, cb in transformers:
        r1, x1 = u(rng, 0.0, 0.01), u(rng, 0.04, 0.15)
        r0, x0 = r1, u(rng, 0.8 * x1, x1)
        rni, xni = (u(rng, 0.0, 0.02), u(rng, 0.0, 0.05)) if ca == "YN" and rng.random() < 0.5 else (0, 0)
        rnf, xnf = (u(rng, 0.0, 0.02), u(rng, 0.0, 0.05)) if cb == "YN" and rng.random() < 0.5 else (0, 0)
        values = "".join(f74(v) for v in (r0, x0, r1, x1, rni, xni, rnf, xnf))
        out.append("%-6s%-6s %s %s %s" % (a, b, ca, cb, values))
    out.append("GENERADORES")
    for g, c in generators:
        r1, x1 = u(rng, 0.0, 0.01), u(rng, 0.1, 0.3)
        r2, x2 = r1, u(rng, 0.7 * x1, x1)
        r0, x0 = u(rng, 0.0, 0.005), u(rng, 0.02, 0.1)
        rn, xn = (u(rng, 0.0, 0.02), u(rng, 0.0, 0.05)) if c == "YN" and rng.random() < 0.5 else (0, 0)
        values = "".join(f74(v) for v in (r0, x0, r1, x1, r2, x2, rn, xn))
        out.append("%-6s%6s %s    %s" % (g, "", c, values))

    answers = [name, "s", "s", "s", "s"]
    faults = rng.randint(1, 6)
    for n in range(faults):
        if n > 0:
            answers.append("s")
        r = "0" if rng.random() < 0.5 else "%.3f" % rng.uniform(0.0, 0.05)
        x = "0" if rng.random() < 0.4 else "%.3f" % rng.uniform(0.0, 0.1)
        answers += [rng.choice(buses), r, x, str(rng.randint(1, 4))]
    answers.append("n")
    return "\n".join(out) + "\n", "\n".join(answers) + "\n", faults


def run(program, folder, case_name, case_text, answers):
    os.makedirs(folder)
    with open(os.path.join(folder, case_name + ".CCC"), "w", encoding="ascii", newline="\n") as f:
        f.write(case_text)
    p = subprocess.run(program, cwd=folder, input=answers.encode("ascii"),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, check=False)
    report_path = os.path.join(folder, case_name + ".SAL")
    report = open(report_path, "rb").read() if os.path.exists(report_path) else None
    return p.returncode, p.stdout, p.stderr, report


def differing_lines(a, b):
    la, lb = (a or b"").split(b"\n"), (b or b"").split(b"\n")
    return sum(1 for x, y in zip(la, lb) if x != y) + abs(len(la) - len(lb))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("first", help="program (a command with its arguments)")
    parser.add_argument("second", help="program (a command with its arguments)")
    parser.add_argument("--crlf", action="store_true",
                        help="the second program ends its records with CR LF")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="folder to keep the cases of the differing runs in")
    args = parser.parse_args()
    programs = []
    for command in (args.first, args.second):
        words = shlex.split(command)
        words[-1] = os.path.abspath(words[-1])
        programs.append(words)
    rng = random.Random(args.seed)

    # One start of each program before the runs, with no pipe of ours: wine
    # leaves its server and services running after the first start, and they
    # would otherwise hold the output pipes of the first run open.
    for program in programs:
        empty = tempfile.mkdtemp(prefix="kestro-random-")
        subprocess.run(program, cwd=empty, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=False)
        shutil.rmtree(empty)

    differing = []
    screens = statuses = diagnostics = faults_total = unfinished = 0
    work = tempfile.mkdtemp(prefix="kestro-random-")
    try:
        for i in range(args.runs):
            name = "R%03d" % (i + 1)
            case_text, answers, faults = random_case(rng, name)
            faults_total += faults
            results = [run(p, os.path.join(work, name, str(k)), name, case_text, answers)
                       for k, p in enumerate(programs)]
            (s1, out1, err1, rep1), (s2, out2, err2, rep2) = results
            if args.crlf:
                out1 = out1.replace(b"\n", b"\r\n")
                rep1 = rep1.replace(b"\n", b"\r\n") if rep1 is not None else None
            if s1 != 0 or err1 or rep1 is None or not rep1.rstrip().endswith(b"-"):
                unfinished += 1
            statuses += s1 != s2
            screens += out1 != out2
            diagnostics += err1 != err2.replace(b"\r", b"")
            if rep1 != rep2:
                differing.append((name, differing_lines(rep1, rep2), len((rep1 or b"").split(b"\n"))))
                if args.keep:
                    dest = os.path.join(args.keep, name)
                    shutil.copytree(os.path.join(work, name), dest, dirs_exist_ok=True)
                    with open(os.path.join(dest, "answers"), "w", encoding="ascii") as f:
                        f.write(answers)
            shutil.rmtree(os.path.join(work, name))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%d runs (seed %d, %d faults in all; %d did not end normally in the first build)"
          % (args.runs, args.seed, faults_total, unfinished))
    print("reports differing: %d" % len(differing))
    print("screens differing: %d, diagnostics differing: %d, exit statuses differing: %d"
          % (screens, diagnostics, statuses))
    for name, lines, total in differing:
        print("  %s: %d of %d report lines differ" % (name, lines, total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
