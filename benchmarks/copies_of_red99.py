#!/usr/bin/env python3
"""Writes a large case made of N copies of examples/RED99.CCC, each copy's
bus names behind a two-character prefix, the 220 kV bus T01 of each copy
joined to that of the next by a line: N x 99 buses.

  python3 benchmarks/copies_of_red99.py 50 > /tmp/RED4950.CCC
"""
import string
import sys
from pathlib import Path

n = int(sys.argv[1])
lines = Path(__file__).resolve().parent.parent.joinpath("examples/RED99.CCC").read_text().splitlines()
nb, nl, nt, ng = (int(lines[3][i:i + 6]) for i in (0, 6, 12, 18))
rest = lines[3][24:]
line_recs = lines[5:5 + nl]
trafo_recs = lines[6 + nl:6 + nl + nt]
gen_recs = lines[7 + nl + nt:7 + nl + nt + ng]
chars = string.ascii_uppercase + string.digits
prefixes = [a + b for a in chars for b in chars][:n]


def renamed(rec, p, second=True):
    a = rec[0:6].strip()
    b = rec[6:12].strip()
    a = (p + a)[:6]
    b = (p + b)[:6] if b and second else b
    return f"{a:<6}{b:<6}{rec[12:]}"


out = [lines[0][:60] + f" x{n}", lines[1], lines[2],
       f"{nb * n:6d}{(nl + 1) * n - 1:6d}{nt * n:6d}{ng * n:6d}{rest}", lines[4]]
for p in prefixes:
    out += [renamed(r, p) for r in line_recs]
tie = line_recs[0][12:]
for a, b in zip(prefixes, prefixes[1:]):
    out.append(f"{a + 'T01':<6}{b + 'T01':<6}{tie}")
out.append(lines[5 + nl])
for p in prefixes:
    out += [renamed(r, p) for r in trafo_recs]
out.append(lines[6 + nl + nt])
for p in prefixes:
    out += [renamed(r, p, second=False) for r in gen_recs]
print("\n".join(out))
