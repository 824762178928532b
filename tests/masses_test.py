"""The masses --format jcamp writes, against two independent references:
mf-parser (npm, pinned in tests/jcamp) and RDKit's periodic table (Debian's
python3-rdkit), over a listing of a few hundred real-looking substances:
organics, halides, metals, salts and hydrates."""

import itertools
import json
import os
import re
import subprocess
import unittest

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
NODE = os.environ.get("NODE", "node")
# RDKit comes with Debian's own Python, which need not be the one running this.
RDKIT_PYTHON = os.environ.get("RDKIT_PYTHON", "/usr/bin/python3")
MF_READER = support.SOURCE / "tests" / "jcamp" / "masses.mjs"

ORGANICS = ["CH2O", "C2H6O", "C3H6O", "C7H8", "C6H6", "C8H10N4O2", "C9H8O4", "C6H12O6",
            "C2H4O2", "CH4O", "C4H10O", "C6H5NO2", "C10H8", "C12H22O11", "C2HCl3",
            "CCl4", "C6Cl6", "C2H3Br", "CH2Br2", "C6H4Cl2", "C3H8O3", "C5H5N", "C4H4S",
            "C6H15N", "C18H36O2", "C16H32O2", "C8H8", "C2H5NO2", "C3H7NO2S", "C6H8O7",
            "C20H12", "C14H10", "C2F4", "C7H5F3", "CH3I", "C4H9Li", "C8H20Si", "C6H15B",
            "C2H6OS", "C6H18OSi2"]
METALS = ["Cu", "Fe", "Zn", "Al", "Ni", "Co", "Cr", "Mn", "Ti", "V", "Ag", "Au", "Pt",
          "Pd", "Sn", "Pb", "W", "Mo", "Mg", "Ca", "Na", "K", "Li", "Ba", "Sr", "Cd", "Hg",
          "Bi", "Sb", "Zr", "Nb", "Ta", "Ga", "In", "Tl", "Ce", "La", "Nd", "U", "Th"]
CATIONS = [("Na", 1), ("K", 1), ("Li", 1), ("Ag", 1), ("Ca", 2), ("Mg", 2), ("Ba", 2),
           ("Zn", 2), ("Cu", 2), ("Fe", 3), ("Al", 3), ("Cr", 3)]
HALOGENS = ["F", "Cl", "Br", "I"]
SALTS = ["C2H4O2.Na", "C6H8O7.3Na", "C18H36O2.Zn", "C7H6O3.Na", "ClH.C5H11NO2", "C4H6O4.2Na"]
# Several parts: a real weight is not their sum, and none is written.
HYDRATE_BASES = ["CuO4S", "Cl2Ca", "MgO4S", "FeO4S", "Cl2Co", "Cl3Fe", "Na2O4S", "C2H2O4",
                 "C6H8O7", "Cl2Ni", "BNa2O7", "Cl2Ba"]


def hill(symbols):
    """An inorganic formula in Hill order: its symbols alphabetically."""
    return "".join(f"{s}{n if n > 1 else ''}" for s, n in sorted(symbols))


def substances():
    formulas = list(ORGANICS) + list(METALS)
    formulas += [hill([(metal, 1), (halogen, charge)])
                 for (metal, charge), halogen in itertools.product(CATIONS, HALOGENS)]
    oxides = {1: (2, 1), 2: (1, 1), 3: (2, 3)}
    formulas += [hill([(metal, oxides[charge][0]), ("O", oxides[charge][1])])
                 for metal, charge in CATIONS]
    formulas += [f"{base}.{n}H2O" if n > 1 else f"{base}.H2O"
                 for base, n in itertools.product(HYDRATE_BASES, range(1, 7))]
    formulas += SALTS
    return formulas


def rdkit_masses(formulas):
    program = r"""
import json, re, sys
from rdkit import Chem
table = Chem.GetPeriodicTable()
for formula in sys.stdin.read().split():
    mass = exact = nominal = 0
    for part in formula.split("."):
        count, rest = re.match(r"(\d*)(.*)", part).groups()
        times = int(count or 1)
        for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", rest):
            z, atoms = table.GetAtomicNumber(symbol), int(n or 1) * times
            mass += table.GetAtomicWeight(z) * atoms
            exact += table.GetMostCommonIsotopeMass(z) * atoms
            nominal += table.GetMostCommonIsotope(z) * atoms
    print(json.dumps({"formula": formula, "mass": mass, "exact": exact, "nominal": nominal}))
"""
    result = subprocess.run([RDKIT_PYTHON, "-c", program], input="\n".join(formulas),
                            capture_output=True, text=True, check=True, timeout=120)
    return {row["formula"]: row for row in map(json.loads, result.stdout.splitlines())}


def mf_parser_masses(formulas):
    # mf-parser reads "O4.2H2O" as a count of 4.2: it is given its own
    # notation for water of hydration, "(H2O)2".
    def notation(formula):
        return re.sub(r"\.(\d*)H2O$", lambda m: f"(H2O){m[1]}", formula)

    theirs = {notation(f): f for f in formulas}
    result = subprocess.run([NODE, str(MF_READER)], input="\n".join(theirs),
                            capture_output=True, text=True, check=True, timeout=120)
    return {theirs[row["formula"]]: row for row in map(json.loads, result.stdout.splitlines())}


# The elements IUPAC gives an interval for: the library has its conventional
# value, which differs from the references' abundance-weighted ones by up to
# 0.005 per atom (sulfur), and by 0.017 for lead (207.2 against 207.217).
INTERVAL = dict.fromkeys(["H", "Li", "B", "C", "N", "O", "Mg", "Si", "S", "Cl", "Br", "Tl",
                          "Ar"], 0.005)
INTERVAL["Pb"] = 0.02
# RDKit's table takes vanadium 50 for the most common isotope, where
# vanadium 51 makes 99.75 % of it: its exact and nominal masses for V are
# off by one mass unit.
RDKIT_ISOTOPES_WRONG = {"V"}


def atoms_of(formula):
    atoms = {}
    for part in formula.split("."):
        count, rest = re.match(r"(\d*)(.*)", part).groups()
        for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", rest):
            atoms[symbol] = atoms.get(symbol, 0) + int(n or 1) * int(count or 1)
    return atoms


class MassesTest(support.ScratchTest):
    def test_masses_agree_with_two_references(self):
        formulas = substances()
        self.assertGreaterEqual(len(formulas), 200)
        self.path("substances.dat").write_bytes(b"".join(
            f"RN: {i}-00-0 IN: Substance {i} SN: MF: {f} UV: N\r\n".encode()
            for i, f in enumerate(formulas, start=1)))
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx",
                        "substances.dat"], cwd=self.folder, check=True, timeout=60)
        blocks = self.path("library.jdx").read_bytes().decode("latin-1").split("##TITLE=")[2:]
        self.assertEqual(len(blocks), len(formulas))
        written = {}
        for formula, block in zip(formulas, blocks):
            fields = dict(line.partition("=")[::2] for line in block.split("\r\n"))
            listed = fields.get("##$TSCA MOLFORM", fields["##MOLFORM"])
            self.assertEqual(listed, formula)
            if "##MW" in fields:
                written[formula] = (float(fields["##MW"]), float(fields["##$EXACT MASS"]),
                                    int(fields["##$NOMINAL MASS"]))
        several = [f for f in formulas if "." in f and not re.search(r"\.\d*H2O$", f)]
        self.assertEqual(sorted(set(formulas) - set(written)), sorted(several))

        mf, rd = mf_parser_masses(list(written)), rdkit_masses(list(written))
        largest = {"mf-parser": 0.0, "RDKit": 0.0}
        for formula, (mass, exact, nominal) in written.items():
            with self.subTest(formula=formula):
                atoms = atoms_of(formula)
                allowance = 0.01 + sum(INTERVAL.get(s, 0) * n for s, n in atoms.items())
                self.assertLess(abs(mass - mf[formula]["mass"]), allowance)
                self.assertLess(abs(exact - mf[formula]["exact"]), 0.0001)
                if not RDKIT_ISOTOPES_WRONG & set(atoms):
                    self.assertLess(abs(exact - rd[formula]["exact"]), 0.0001)
                    self.assertEqual(nominal, rd[formula]["nominal"])
                largest["mf-parser"] = max(largest["mf-parser"], abs(mass - mf[formula]["mass"]))
                largest["RDKit"] = max(largest["RDKit"], abs(mass - rd[formula]["mass"]))
        print(f"largest weight differences: {largest}")


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
