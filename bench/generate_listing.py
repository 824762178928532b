#!/usr/bin/env python3
"""Writes a realistic inventory listing in the labelled form, the same bytes
for the same size and seed. Shaped on the real inventory: names of 3 to 1,366
characters (median about 62, 90th percentile about 145, 99th about 264); a
quarter polymers, a quarter without a formula, a quarter of the remaining
formulas with a "." (hydrates, salts, addition compounds); formulas in
Hill order of real elements with counts a chemist would recognise, and
now and then (one line in about 2,200) a deuterated, isotope-labelled or
radioactive substance; a synonym on one line in ten; CAS numbers of 7 to 12 characters with right
check digits but for one in 500; CR LF line ends; plain ASCII with a rare
8-bit byte.

With --table it writes instead the agency's table of the substances that
listing exports, in the same order, with their registry numbers and names:
the inventory's ten columns, names with commas or quotes quoted as the
agency quotes them, one row in five a UVCB substance with a definition of
a few sentences, the agency's flags, and about half the rows inactive.

Usage: generate_listing.py LINES OUTPUT [--seed N] [--table]"""

import argparse
import csv
import io
import math
import random

FRAGMENTS = (
    "Benzene", "methyl-", "ethyl-", "1,2-", "2,4,6-", "acid", "sodium salt",
    "Phenol", "amino-", "chloro-", "hydroxy-", "Propanoic", "ester", "with",
    "2-Propenoic", "polymer", "Ethanol", "oxybis-", "Naphthalene", "sulfonic",
    "dimethyl", "Fatty acids, C16-18", "compds.", "reaction products",
    "Siloxanes and Silicones", "di-Me", "Cyclohexane", "(1:1)", "N,N'-",
    "bis(2-hydroxyethyl)", "Amines", "coco alkyl", "Phosphoric acid",
    "Butanedioic", "Octadecanoic", "zinc salt", "hydrochloride", "tetrahydro-",
)
SYNONYMS = (
    "Formalin", "Toluene", "Acetone", "Caffeine", "Glycerol", "Urea", "Borax",
    "Blue vitriol", "Epsom salt", "Oil of vitriol", "Lye", "Wood alcohol",
    "Glacial acetic acid", "Baking soda", "Quicklime", "Gypsum", "TNT",
)

# Organic elements beyond C and H: how often one is in a substance, and the
# typical and the largest count.
HETEROATOMS = (("O", 0.7, 2.5, 12), ("N", 0.45, 1.5, 6), ("S", 0.12, 0.5, 3),
               ("Cl", 0.12, 1.0, 6), ("F", 0.06, 3.0, 17), ("Br", 0.04, 0.8, 4),
               ("P", 0.05, 0.3, 2), ("Si", 0.04, 0.8, 4), ("I", 0.01, 0.2, 2))
# Ions by charge, as element counts, for the inorganic salts.
CATIONS = (("Na", 1), ("K", 1), ("Li", 1), ("Ag", 1), ("Cs", 1), ("Ca", 2),
           ("Mg", 2), ("Zn", 2), ("Cu", 2), ("Ba", 2), ("Sr", 2), ("Co", 2),
           ("Ni", 2), ("Mn", 2), ("Pb", 2), ("Sn", 2), ("Fe", 3), ("Al", 3),
           ("Cr", 3), ("La", 3), ("Ce", 3), ("Ti", 4), ("Zr", 4))
ANIONS = (({"Cl": 1}, 1), ({"Br": 1}, 1), ({"F": 1}, 1), ({"I": 1}, 1),
          ({"N": 1, "O": 3}, 1), ({"H": 1, "O": 1}, 1), ({"O": 4, "S": 1}, 2),
          ({"C": 1, "O": 3}, 2), ({"O": 1}, 2), ({"O": 4, "P": 1}, 3),
          ({"Cr": 1, "O": 4}, 2), ({"O": 3, "Si": 1}, 2), ({"B": 4, "O": 7}, 2),
          ({"Mo": 1, "O": 4}, 2), ({"O": 4, "W": 1}, 2), ({"S": 1}, 2))
# What CAS writes after a "." of an organic salt or addition compound.
COMPANIONS = ("Na", "K", "2Na", "3Na", "ClH", "2ClH", "BrH", "H3N", "Ca",
              "Zn", "1/2Ca", "xNa", "xK")


def name(rng):
    target = int(round(math.exp(rng.gauss(math.log(62), 0.66))))
    target = max(3, min(1366, target))
    words = []
    length = -1
    while length < target:
        word = rng.choice(FRAGMENTS)
        words.append(word)
        length += len(word) + 1
    text = " ".join(words)[:target].rstrip() or "Gas"
    if rng.random() < 0.001:
        cut = rng.randrange(len(text))
        text = text[:cut] + chr(rng.randrange(128, 256)) + text[cut:]
    return text


def hill(counts):
    """The elements in Hill order: C, then H, then the rest alphabetically;
    alphabetically throughout where there is no carbon."""
    symbols = sorted(counts)
    if "C" in counts:
        symbols = ["C"] + (["H"] if "H" in counts else []) + \
            [s for s in symbols if s not in ("C", "H")]
    return "".join(s + (str(counts[s]) if counts[s] > 1 else "") for s in symbols)


def organic(rng):
    carbons = max(1, min(60, int(round(math.exp(rng.gauss(math.log(12), 0.6))))))
    counts = {"C": carbons}
    valence = 2 * carbons + 2
    for element, chance, typical, most in HETEROATOMS:
        if rng.random() >= chance:
            continue
        count = min(most, 1 + int(rng.expovariate(1 / typical)))
        counts[element] = count
        if element in ("N", "P"):
            valence += count
        elif element in ("Cl", "Br", "F", "I"):
            valence -= count
        elif element == "Si":
            valence += 2 * count
    rings_and_bonds = rng.randint(0, max(0, carbons // 2 + 1))
    hydrogens = valence - 2 * rings_and_bonds
    if hydrogens > 0:
        counts["H"] = hydrogens
    return counts


def inorganic(rng):
    cation, plus = rng.choice(CATIONS)
    anion, minus = rng.choice(ANIONS)
    common = math.gcd(plus, minus)
    counts = {cation: minus // common}
    for element, count in anion.items():
        counts[element] = counts.get(element, 0) + count * plus // common
    return counts


def formula(rng):
    return hill(organic(rng) if rng.random() < 0.8 else inorganic(rng))


def dotted_formula(rng):
    """A formula with a ".": hydrates of salts, salts and addition compounds
    of organics, now and then a metal with its oxide."""
    kind = rng.random()
    if kind < 0.35:
        return hill(inorganic(rng)) + "." + rng.choice(("H2O", "2H2O", "3H2O", "4H2O",
                                                       "5H2O", "6H2O", "7H2O", "10H2O"))
    if kind < 0.95:
        return hill(organic(rng)) + "." + rng.choice(COMPANIONS)
    return hill(inorganic(rng)) + "." + hill(inorganic(rng))


# Rare on the inventory: deuterated and tritiated solvents and tracers (CAS
# writes D and T), isotope-labelled substances (a mass number before the
# formula), and compounds of elements without a standard atomic weight.
RARE = ("C6D6", "CDCl3", "D2O", "C2D6OS", "CD4O", "C2D3N", "T2O", "CH3T",
        "13CH4", "18O2", "13CO2", "137Cs", "NaO4Tc", "O2Pu", "AmO2", "Cl2Ra", "O2Po", "ThO2")
# One formula line in 2,500 is one of them.
RARE_SHARE = 0.0004


def cas_number(rng):
    """A registry number whose check digit is right, but for one in 500,
    drawn wrong on purpose so that the report has something to find."""
    digits = f"{rng.randint(10, 9999999)}{rng.randint(0, 99):02d}"
    check = sum(weight * int(digit)
                for weight, digit in enumerate(reversed(digits), start=1)) % 10
    if rng.random() < 0.002:
        check = (check + rng.randint(1, 9)) % 10
    return f"{digits[:-2]}-{digits[-2:]}-{check}"


def substance(rng):
    """(registry number, name, synonym, formula, UV) of one line."""
    kind = rng.random()
    if kind < 0.25:
        mf = "(" + formula(rng) + ")x"
    elif kind < 0.50:
        mf = "Unspecified"
    elif kind < 0.625:
        mf = dotted_formula(rng)
    else:
        mf = formula(rng)
        # Drawn from `kind` itself, so that every other line stays as the
        # generator has always drawn it.
        if kind < 0.625 + RARE_SHARE:
            mf = RARE[int((kind - 0.625) / RARE_SHARE * len(RARE)) % len(RARE)]
    uv = "Y" if kind < 0.5 else "N"
    synonym = rng.choice(SYNONYMS) if rng.random() < 0.1 else ""
    cas = cas_number(rng)
    return cas, name(rng), synonym, mf, uv


def line(rng):
    cas, text, synonym, mf, uv = substance(rng)
    return f"RN: {cas} IN: {text} SN: {synonym} MF: {mf} UV: {uv}\r\n"


HEADER = ["ID", "CASRN", "casregno", "UID", "EXP", "ChemName", "DEF", "UVCB", "FLAG", "ACTIVITY"]
FLAGS = ("S", "P", "XU", "TP", "SP", "R", "E", "F", "N", "Y1", "Y2")
DEFINITION = ("Complex combination of hydrocarbons obtained by the distillation of crude"
              " oil. It consists of hydrocarbons having carbon numbers predominantly in the"
              " range of C9 through C16 and boiling in the range of approximately 150"
              " degrees C to 290 degrees C. The reaction products, \"as manufactured\", of")


def row(rng, extra, number, cas, text):
    """One row of the agency's table: `extra` draws what the listing has not."""
    uvcb = extra.random() < 0.2
    definition = DEFINITION[: extra.randint(60, len(DEFINITION))] if uvcb else ""
    flags = " ".join(extra.sample(FLAGS, extra.choice((1, 1, 2, 3)))) if extra.random() < 0.3 else ""
    activity = "ACTIVE" if extra.random() < 0.5 else "INACTIVE"
    return [str(number), cas, cas.replace("-", ""), "", "", text, definition,
            "UVCB" if uvcb else "", flags, activity]


def write_table(args, rng, out):
    extra = random.Random(args.seed * 7_000_003 + args.lines)
    text = io.StringIO(newline="")
    table = csv.writer(text, lineterminator="\r\n")
    table.writerow(HEADER)
    number = 0
    for _ in range(args.lines):
        cas, name_text, _synonym, mf, _uv = substance(rng)
        # The lines the listing exports: neither polymers, nor unspecified.
        if mf.startswith("(") or mf == "Unspecified":
            continue
        number += 1
        table.writerow(row(rng, extra, number, cas, name_text))
        if number % 10000 == 0:
            out.write(text.getvalue().encode("latin-1"))
            text.seek(0)
            text.truncate()
    out.write(text.getvalue().encode("latin-1"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lines", type=int)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--table", action="store_true")
    args = parser.parse_args()
    rng = random.Random(args.seed * 1_000_003 + args.lines)
    with open(args.output, "wb") as out:
        if args.table:
            write_table(args, rng, out)
            return
        batch = []
        for _ in range(args.lines):
            batch.append(line(rng).encode("latin-1"))
            if len(batch) == 10000:
                out.write(b"".join(batch))
                batch.clear()
        out.write(b"".join(batch))


if __name__ == "__main__":
    main()
