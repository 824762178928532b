"""The masses --format jcamp writes, against independent references:
mf-parser (npm, pinned in tests/jcamp), RDKit's periodic table (Debian's
python3-rdkit) and periodictable (Debian's python3-periodictable), over every
element alone and over a listing of a few hundred real-looking substances:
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


# IUPAC 2021's standard atomic weights (conventional values for intervals)
# where a reference still has an older one; the references' differences,
# beyond the last digit written, are those of the elements listed for them.
IUPAC_2021 = {
    "Li": 6.94, "B": 10.81, "Si": 28.085, "S": 32.06, "Cl": 35.45, "Ar": 39.95, "Zn": 65.38,
    "Ge": 72.630, "Se": 78.971, "Kr": 83.798, "Sr": 87.62, "Mo": 95.95, "Ru": 101.07,
    "Rh": 102.90549,
    "Pd": 106.42, "Cd": 112.414, "Sn": 118.710, "Te": 127.60, "Xe": 131.293, "Ba": 137.327,
    "La": 138.90547, "Nd": 144.242, "Sm": 150.36, "Gd": 157.249, "Dy": 162.500, "Er": 167.259,
    "Yb": 173.045, "Hf": 178.486, "W": 183.84, "Os": 190.23, "Ir": 192.217, "Pt": 195.084,
    "Hg": 200.592, "Tl": 204.38, "Pb": 207.2,
}
OLDER_WEIGHTS = {
    "mf-parser": set("B S Cl Ar Zn Ge Se Sr Mo Ru Pd Cd Te Sm Gd Dy Yb Hf W Os Ir Hg Tl Pb"
                     .split()),
    "RDKit": set("Li B Si S Cl Ar Zn Ge Se Kr Mo Rh Cd Sn Xe Ba La Nd Gd Er Yb Hf Pt Hg Tl"
                 .split()),
    "periodictable": set("Li B S Cl Ar Zn Ge Se Mo Cd Nd Gd Yb Hf Pt Hg Tl".split()),
}
# Half a unit of the last digit of MW, and the references' own rounding of
# the same weight (mf-parser's V is 50.94146 for IUPAC's 50.9415).
WEIGHT_DIGIT, REFERENCE_ROUNDING = 0.0005, 0.0001
# The older mass evaluations differ by up to 2e-5 u; for the heaviest
# elements, whose masses are extrapolated, by up to 3e-3.
EXACT_ALLOWANCE, EXTRAPOLATED_ALLOWANCE = 0.00005, 0.003


def periodictable_elements():
    program = r"""
import json
import periodictable
for element in list(periodictable.elements)[1:]:
    isotopes = {i.isotope: [i.mass, i.abundance] for i in element}
    print(json.dumps({"symbol": element.symbol, "number": element.number,
                      "mass": element.mass, "isotopes": isotopes}))
"""
    result = subprocess.run([RDKIT_PYTHON, "-c", program], capture_output=True, text=True,
                            check=True, timeout=120)
    return [json.loads(line) for line in result.stdout.splitlines()]


def rdkit_elements(symbols, mass_numbers):
    program = r"""
import json, sys
from rdkit import Chem
table = Chem.GetPeriodicTable()
for symbol, number in json.loads(sys.stdin.read()):
    z = table.GetAtomicNumber(symbol)
    print(json.dumps({"symbol": symbol, "weight": table.GetAtomicWeight(z),
                      "common": table.GetMostCommonIsotope(z),
                      "common_mass": table.GetMostCommonIsotopeMass(z),
                      "isotope_mass": table.GetMassForIsotope(z, number)}))
"""
    result = subprocess.run([RDKIT_PYTHON, "-c", program],
                            input=json.dumps(list(zip(symbols, mass_numbers))),
                            capture_output=True, text=True, check=True, timeout=120)
    return {row["symbol"]: row for row in map(json.loads, result.stdout.splitlines())}


def atoms_of(formula):
    atoms = {}
    for part in formula.split("."):
        count, rest = re.match(r"(\d*)(.*)", part).groups()
        for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", rest):
            atoms[symbol] = atoms.get(symbol, 0) + int(n or 1) * int(count or 1)
    return atoms


class MassesTest(support.ScratchTest):
    def convert(self, formulas):
        """The fields of each formula's block, in the listing's order."""
        self.path("substances.dat").write_bytes(b"".join(
            f"RN: {i}-00-0 IN: Substance {i} SN: MF: {f} UV: N\r\n".encode()
            for i, f in enumerate(formulas, start=1)))
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx",
                        "substances.dat"], cwd=self.folder, check=True, timeout=60)
        blocks = self.path("library.jdx").read_bytes().decode("latin-1").split("##TITLE=")[2:]
        self.assertEqual(len(blocks), len(formulas))
        return [dict(line.partition("=")[::2] for line in block.split("\r\n"))
                for block in blocks]

    def test_every_element_against_three_references(self):
        elements = periodictable_elements()
        self.assertEqual(len(elements), 118)
        symbols = [e["symbol"] for e in elements]
        fields = self.convert(symbols)
        written = {s: (float(f["##MW"]), float(f["##$EXACT MASS"]), int(f["##$NOMINAL MASS"]))
                   for s, f in zip(symbols, fields)}
        mf = mf_parser_masses(symbols)
        rd = rdkit_elements(symbols, [written[s][2] for s in symbols])
        for element in elements:
            symbol = element["symbol"]
            mass, exact, nominal = written[symbol]
            with self.subTest(element=symbol):
                isotopes = {int(a): (m, share) for a, (m, share) in element["isotopes"].items()}
                stable = {a: v for a, v in isotopes.items() if v[1] > 0}
                if not stable:
                    # No stable isotope: its longest-lived one, by its mass
                    # number, where a reference knows it (periodictable's list
                    # ends at 263, RDKit's a little later).
                    known = [m for m in (isotopes.get(nominal, (0,))[0],
                                         rd[symbol]["isotope_mass"]) if m > 0]
                    allowance = EXTRAPOLATED_ALLOWANCE if element["number"] > 100 \
                        else EXACT_ALLOWANCE
                    self.assertTrue(known or element["number"] > 102)
                    for value in known:
                        self.assertLess(abs(exact - value), allowance)
                    self.assertLessEqual(abs(mass - exact), WEIGHT_DIGIT)
                    continue
                # The most abundant isotope, as every reference has it.
                common = max(stable, key=lambda a: stable[a][1])
                self.assertEqual(nominal, common)
                for name, value in (("periodictable", stable[common][0]),
                                    ("mf-parser", mf[symbol]["exact"]),
                                    ("RDKit", rd[symbol]["common_mass"])):
                    if name == "RDKit" and symbol in RDKIT_ISOTOPES_WRONG:
                        continue
                    self.assertLess(abs(exact - value), EXACT_ALLOWANCE, name)
                if symbol not in RDKIT_ISOTOPES_WRONG:
                    self.assertEqual(nominal, rd[symbol]["common"])
                # The standard atomic weight, as each reference has it unless
                # it is listed as older there.
                for name, value in (("periodictable", element["mass"]),
                                    ("mf-parser", mf[symbol]["mass"]),
                                    ("RDKit", rd[symbol]["weight"])):
                    if symbol in OLDER_WEIGHTS[name]:
                        self.assertGreater(abs(value - IUPAC_2021[symbol]), REFERENCE_ROUNDING,
                                           f"{name} is listed as older for {symbol}")
                        value = IUPAC_2021[symbol]
                    self.assertLessEqual(abs(mass - value), WEIGHT_DIGIT + REFERENCE_ROUNDING,
                                         name)

    def test_masses_agree_with_two_references(self):
        formulas = substances()
        self.assertGreaterEqual(len(formulas), 200)
        written = {}
        for formula, fields in zip(formulas, self.convert(formulas)):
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
