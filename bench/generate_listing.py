#!/usr/bin/env python3
"""Writes a realistic inventory listing in the labelled form, the same bytes
for the same size and seed. Shaped on the real inventory: names of 3 to 1,366
characters (median about 62, 90th percentile about 145, 99th about 264); a
quarter polymers, a quarter without a formula, a quarter of the remaining
formulas with a "."; CAS numbers of 7 to 12 characters; CR LF line ends;
plain ASCII with a rare 8-bit byte.

Usage: generate_listing.py LINES OUTPUT [--seed N]"""

import argparse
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
ELEMENTS = ("C", "H", "N", "O", "S", "Cl", "Na", "K", "P", "Si", "Br", "Zn")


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


def formula(rng):
    parts = []
    for element in rng.sample(ELEMENTS, rng.randint(1, 4)):
        count = rng.randint(1, 40)
        parts.append(element + (str(count) if count > 1 else ""))
    return "".join(parts)


def cas_number(rng):
    return f"{rng.randint(10, 9999999)}-{rng.randint(0, 99):02d}-{rng.randint(0, 9)}"


def line(rng):
    kind = rng.random()
    if kind < 0.25:
        mf = "(" + formula(rng) + ")x"
    elif kind < 0.50:
        mf = "Unspecified"
    elif kind < 0.625:
        mf = formula(rng) + "." + rng.choice(("Na", "ClH", "H2O", "2K", "xNa"))
    else:
        mf = formula(rng)
    uv = "Y" if kind < 0.5 else "N"
    return f"RN: {cas_number(rng)} IN: {name(rng)} SN: MF: {mf} UV: {uv}\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lines", type=int)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed * 1_000_003 + args.lines)
    with open(args.output, "wb") as out:
        batch = []
        for _ in range(args.lines):
            batch.append(line(rng).encode("latin-1"))
            if len(batch) == 10000:
                out.write(b"".join(batch))
                batch.clear()
        out.write(b"".join(batch))


if __name__ == "__main__":
    main()
