#!/usr/bin/env python3
"""Torque targets by weight band, altitude point and temperature point.

Without arguments: writes torque_tables.tsv beside this script.
With --header TSV OUT: turns the table file into a C++ header of constexpr
tables (run by the build).

The values are generated, not measured.  A handful of rows are fixed
reference rows (marked "spec" in the file); everything else is derived from
them with a simple model:

  cell = min(plateau, U(t) + delta * (band - ref_band) - D(a, t))

U(t) is the reference row at altitude point 0, extended above the plateau
where the reference row is flat, so the flat-rated region stays flat at the
plateau; D(a, t) = gamma * (feet(a) - 8000) / 1000 * (1 + beta * t) is the
loss with altitude, larger when hot.  The 42-300 reference band is given at
three altitude points; its other altitude points are interpolated linearly.
Second halves (propeller speed above 80 percent) use their own plateau and a
lower U.  Cells are rounded to 0.1.  The script checks the shape rules
before it writes anything.
"""
import os
import sys

FEET = [8000, 10000, 12000, 14000, 16000, 18000, 20000, 22000, 24000, 25000]
ALT_POINTS = len(FEET)
TEMP_POINTS = 7
FLOOR = 20.0  # no cell below this: a zero target would pull the levers to idle

# Fixed reference rows: (family, half, band, altitude point) -> seven values.
REFERENCE = {
    ("42-300", 1, 0, 0): [90.0, 90.0, 90.0, 90.0, 88.9, 83.1, 77.6],
    ("42-300", 1, 0, 5): [90.0, 86.5, 81.9, 77.4, 73.1, 68.7, 64.2],
    ("42-300", 1, 0, 9): [71.5, 69.5, 66.0, 63.0, 59.6, 55.3, 53.1],
    ("42-300", 2, 0, 0): [90.0, 90.0, 90.0, 84.9, 79.6, 74.5, 69.6],
    ("42-300", 2, 0, 9): [64.1, 62.4, 59.5, 56.5, 53.5, 50.6, 47.7],
    ("42-500", 1, 0, 0): [96.7, 97.7, 98.5, 99.9, 100.9, 95.8, 90.5],
    ("72-200", 1, 1, 0): [102.3, 102.3, 102.3, 102.3, 102.3, 95.9, 91.6],
    ("72-212", 2, 0, 0): [90.1, 90.1, 90.1, 86.3, 81.4, 76.9, 72.6],
    ("72-500", 1, 1, 0): [94.5, 94.5, 94.5, 89.8, 84.7, 80.2, 75.7],
}

# name, band count, halves, reference half, reference band,
# plateau of each half, delta per band, gamma, beta, U offset of the other half.
FAMILIES = [
    dict(name="42-300", bands=5, halves=2, plateau=[90.0, 90.0], delta=0.6),
    dict(name="42-500", bands=8, halves=1, ref_half=1, ref_band=0, plateau=[108.0], delta=1.1,
         gamma=1.2, beta=0.2, rising=True),
    dict(name="72-200", bands=11, halves=2, ref_half=1, ref_band=1, plateau=[102.3, 101.2], delta=0.5,
         gamma=1.3, beta=0.06, other_offset=-4.0),
    dict(name="72-212", bands=8, halves=2, ref_half=2, ref_band=0, plateau=[100.0, 90.1], delta=0.5,
         gamma=1.3, beta=0.06, other_offset=+9.9),
    dict(name="72-500", bands=12, halves=1, ref_half=1, ref_band=1, plateau=[94.5], delta=0.4,
         gamma=1.3, beta=0.06),
]


def extend_row(row, plateau):
    """The reference row at altitude point 0 with its flat-rated part lifted
    above the plateau, so that the row keeps falling with temperature."""
    first = next((t for t, v in enumerate(row) if v < plateau), TEMP_POINTS)
    out = list(row)
    if first < TEMP_POINTS:
        slope = max(row[first - 1] - row[first] if first > 0 else 0.0, 2.0)
        if first + 1 < TEMP_POINTS:
            slope = max(slope, row[first] - row[first + 1])
        for t in range(first):
            out[t] = plateau + (first - t) * slope
    return out


def loss(gamma, beta, a, t):
    return gamma * (FEET[a] - 8000) / 1000.0 * (1.0 + beta * t)


def interpolated_42300(half):
    rows = {a: REFERENCE[("42-300", half, 0, a)] for (f, h, b, a) in REFERENCE if f == "42-300" and h == half}
    given = sorted(rows)
    out = []
    for a in range(ALT_POINTS):
        lo = max(g for g in given if g <= a)
        hi = min(g for g in given if g >= a)
        f = 0.0 if hi == lo else (a - lo) / (hi - lo)
        out.append([rows[lo][t] + (rows[hi][t] - rows[lo][t]) * f for t in range(TEMP_POINTS)])
    return out


def family_table(fam):
    """{(half, band): [[value per temperature point] per altitude point]}"""
    table = {}
    name, bands = fam["name"], fam["bands"]
    for half in range(1, fam["halves"] + 1):
        plateau = fam["plateau"][half - 1]
        if name == "42-300":
            base = interpolated_42300(half)
            for b in range(bands):
                table[(half, b)] = [[min(plateau, base[a][t] + fam["delta"] * b) for t in range(TEMP_POINTS)]
                                    for a in range(ALT_POINTS)]
            continue
        ref_half, ref_band = fam["ref_half"], fam["ref_band"]
        ref = REFERENCE[(name, ref_half, ref_band, 0)]
        if fam.get("rising"):
            u = list(ref)
        else:
            u = extend_row(ref, fam["plateau"][ref_half - 1])
            if half != ref_half:
                u = [v + fam["other_offset"] for v in u]
        for b in range(bands):
            table[(half, b)] = [[min(plateau, u[t] + fam["delta"] * (b - ref_band) - loss(fam["gamma"], fam["beta"], a, t))
                                 for t in range(TEMP_POINTS)] for a in range(ALT_POINTS)]
    for key, rows in table.items():
        table[key] = [[round(max(FLOOR, v), 1) for v in row] for row in rows]
    for (f, h, b, a), values in REFERENCE.items():
        if f == name:
            table[(h, b)][a] = list(values)
    return table


def check(fam, table):
    name = fam["name"]
    errors = []
    for (half, b), rows in table.items():
        for a in range(ALT_POINTS):
            for t in range(TEMP_POINTS):
                v = rows[a][t]
                if v <= 0.0:
                    errors.append(f"{name} {half} {b} {a} {t}: not above 0")
                if v > fam["plateau"][half - 1] + 1e-9:
                    errors.append(f"{name} {half} {b} {a} {t}: above the plateau")
                if a > 0 and v > rows[a - 1][t] + 1e-9:
                    errors.append(f"{name} {half} {b} {a} {t}: rises with altitude")
                if t > 0 and v > rows[a][t - 1] + 1e-9 and not (fam.get("rising") and a <= 2):
                    errors.append(f"{name} {half} {b} {a} {t}: rises with temperature")
                if b > 0 and v < table[(half, b - 1)][a][t] - 1e-9:
                    errors.append(f"{name} {half} {b} {a} {t}: below the lighter band")
                if half == 2 and v > table[(1, b)][a][t] + 1e-9:
                    errors.append(f"{name} {half} {b} {a} {t}: second half above the first")
    return errors


def write_tsv(path):
    lines = [
        "# Torque targets in percent by family, half (1: propeller speed at or below 80 %, 2: above),",
        "# weight band, altitude point (8000 ... 25000 ft) and temperature point (ISA minus OAT -10 ... 20).",
        "# The values are generated by generate_torque_tables.py, not measured: rows marked \"spec\" are",
        "# the fixed reference rows, rows marked \"generated\" come from the script's model.",
        "family\thalf\tband\taltitude_point\tt0\tt1\tt2\tt3\tt4\tt5\tt6\tsource",
    ]
    all_errors = []
    for fam in FAMILIES:
        table = family_table(fam)
        all_errors += check(fam, table)
        for half in range(1, fam["halves"] + 1):
            for b in range(fam["bands"]):
                for a in range(ALT_POINTS):
                    source = "spec" if (fam["name"], half, b, a) in REFERENCE else "generated"
                    values = "\t".join(f"{v:.1f}" for v in table[(half, b)][a])
                    lines.append(f"{fam['name']}\t{half}\t{b}\t{a}\t{values}\t{source}")
    if all_errors:
        sys.exit("torque tables break their rules:\n" + "\n".join(all_errors[:40]))
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def write_header(tsv, out_path):
    cells = {}
    bands = {f["name"]: (f["bands"], f["halves"]) for f in FAMILIES}
    with open(tsv, encoding="ascii") as src:
        for line in src:
            if line.startswith("#") or line.startswith("family"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 12:
                sys.exit(f"{tsv}: bad line: {line!r}")
            name, half, band, alt = parts[0], int(parts[1]), int(parts[2]), int(parts[3])
            count, _ = bands[name]
            row = band + (half - 1) * count
            cells[(name, row, alt)] = [float(v) for v in parts[4:11]]
    out = ["// Generated from torque_tables.tsv by generate_torque_tables.py; do not edit.", "#pragma once", "",
           "namespace gp::torque_data {", ""]
    for fam in FAMILIES:
        name = fam["name"]
        count, halves = bands[name]
        ident = "k" + name.replace("-", "")
        out.append(f"inline constexpr TorqueCells {ident} = {{{{")
        for row in range(24):
            out.append("  {{")
            for a in range(ALT_POINTS):
                values = cells.get((name, row, a)) if row < count * halves else None
                if values is None:
                    if row < count * halves:
                        sys.exit(f"{tsv}: {name} row {row} altitude point {a} missing")
                    values = [0.0] * TEMP_POINTS
                out.append("    {{" + ", ".join(repr(v) for v in values) + "}},")
            out.append("  }},")
        out.append("}};")
        out.append("")
    out.append("}  // namespace gp::torque_data")
    text = "\n".join(out) + "\n"
    if os.path.exists(out_path):
        with open(out_path, encoding="ascii") as old:
            if old.read() == text:
                return
    with open(out_path, "w", encoding="ascii", newline="\n") as dst:
        dst.write(text)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--header":
        write_header(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 1:
        write_tsv(os.path.join(os.path.dirname(os.path.abspath(__file__)), "torque_tables.tsv"))
    else:
        sys.exit("usage: generate_torque_tables.py [--header TSV OUT]")
