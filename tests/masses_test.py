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


# RDKit's table takes vanadium 50 for the most common isotope, where
# vanadium 51 makes 99.75 % of it: its exact and nominal masses for V are
# off by one mass unit.
RDKIT_ISOTOPES_WRONG = {"V"}


# IUPAC 2021's standard atomic weights, with its conventional values where
# it gives an interval: every element that has one. Each is held against
# the three references below; where a reference still has an older weight
# beyond the last digit written, the element is listed for it.
IUPAC_2021 = {
    "H": 1.008, "He": 4.002602, "Li": 6.94, "Be": 9.0121831, "B": 10.81, "C": 12.011, "N": 14.007,
    "O": 15.999, "F": 18.998403162, "Ne": 20.1797, "Na": 22.98976928, "Mg": 24.305,
    "Al": 26.9815384, "Si": 28.085, "P": 30.973761998, "S": 32.06, "Cl": 35.45, "Ar": 39.95,
    "K": 39.0983, "Ca": 40.078, "Sc": 44.955907, "Ti": 47.867, "V": 50.9415, "Cr": 51.9961,
    "Mn": 54.938043, "Fe": 55.845, "Co": 58.933194, "Ni": 58.6934, "Cu": 63.546, "Zn": 65.38,
    "Ga": 69.723, "Ge": 72.630, "As": 74.921595, "Se": 78.971, "Br": 79.904, "Kr": 83.798,
    "Rb": 85.4678, "Sr": 87.62, "Y": 88.905838, "Zr": 91.224, "Nb": 92.90637, "Mo": 95.95,
    "Ru": 101.07, "Rh": 102.90549, "Pd": 106.42, "Ag": 107.8682, "Cd": 112.414, "In": 114.818,
    "Sn": 118.710, "Sb": 121.760, "Te": 127.60, "I": 126.90447, "Xe": 131.293, "Cs": 132.90545196,
    "Ba": 137.327, "La": 138.90547, "Ce": 140.116, "Pr": 140.90766, "Nd": 144.242, "Sm": 150.36,
    "Eu": 151.964, "Gd": 157.249, "Tb": 158.925354, "Dy": 162.500, "Ho": 164.930329, "Er": 167.259,
    "Tm": 168.934219, "Yb": 173.045, "Lu": 174.9668, "Hf": 178.486, "Ta": 180.94788, "W": 183.84,
    "Re": 186.207, "Os": 190.23, "Ir": 192.217, "Pt": 195.084, "Au": 196.966570, "Hg": 200.592,
    "Tl": 204.38, "Pb": 207.2, "Bi": 208.98040, "Th": 232.0377, "Pa": 231.03588, "U": 238.02891,
}
OLDER_WEIGHTS = {
    "mf-parser": set("B S Cl Ar Zn Ge Se Sr Mo Ru Pd Cd Te Sm Gd Dy Yb Hf W Os Ir Hg Tl Pb"
                     .split()),
    "RDKit": set("Li B Si S Cl Ar Zn Ge Se Kr Mo Rh Cd Sn Xe Ba La Nd Gd Er Yb Hf Pt Hg Tl"
                 .split()),
    "periodictable": set("Li B S Cl Ar Zn Ge Se Mo Cd Nd Gd Yb Hf Pt Hg Tl".split()),
}
# Half a unit of the last digit of MW (V, 50.9415, is written 50.942), and
# the references' own rounding of the same weight (mf-parser's V is
# 50.94146 for IUPAC's 50.9415).
WEIGHT_DIGIT, REFERENCE_ROUNDING = 0.0005 + 1e-9, 0.0001
# The older mass evaluations differ by up to 2e-5 u; for the heaviest
# elements, whose masses are extrapolated, by up to 3e-3.
EXACT_ALLOWANCE, EXTRAPOLATED_ALLOWANCE = 0.00005, 0.003


# Real salts, complex-anion salts, hydrates and mixtures of the inventory:
# the formula and name as it writes them, and the whole's Hill formula
# written here by hand (for a formula written per a fraction of its metal,
# that of the whole unit and the number of formula units it holds). Their
# weights are periodictable's, computed from those Hill formulas alone.
SALTS_BY_HAND = [
    ("C2H4O2.Na", "Acetic acid, sodium salt (1:1)", "C2H3NaO2", 1),
    ("H2O4S.2Na", "Sulfuric acid sodium salt (1:2)", "Na2O4S", 1),
    ("C6H8O7.3Na", "1,2,3-Propanetricarboxylic acid, 2-hydroxy-, sodium salt (1:3)",
     "C6H5Na3O7", 1),
    ("C18H36O2.1/2Zn", "Octadecanoic acid, zinc salt (2:1)", "C36H70O4Zn", 2),
    ("C7H6O3.Na", "Benzoic acid, 2-hydroxy-, monosodium salt", "C7H5NaO3", 1),
    ("C4H6O4.2Na", "Butanedioic acid, sodium salt (1:2)", "C4H4Na2O4", 1),
    ("H3O4P.3Na", "Phosphoric acid, trisodium salt", "Na3O4P", 1),
    ("CH2O3.2Na", "Carbonic acid, disodium salt", "CNa2O3", 1),
    ("CH2O3.Ca", "Carbonic acid, calcium salt (1:1)", "CCaO3", 1),
    ("H2O4S.Mg", "Sulfuric acid magnesium salt (1:1)", "MgO4S", 1),
    ("HNO3.K", "Nitric acid potassium salt (1:1)", "KNO3", 1),
    ("HNO3.Ag", "Nitric acid silver(1+) salt (1:1)", "AgNO3", 1),
    ("C12H24O2.Na", "Dodecanoic acid, sodium salt (1:1)", "C12H23NaO2", 1),
    ("C2H2O4.2Na", "Ethanedioic acid, sodium salt (1:2)", "C2Na2O4", 1),
    ("C3H6O3.1/2Ca", "Propanoic acid, 2-hydroxy-, calcium salt (2:1)", "C6H10CaO6", 2),
    ("H2O4S.2K", "Sulfuric acid dipotassium salt", "K2O4S", 1),
    ("ClHO4.Na", "Perchloric acid, sodium salt (1:1)", "ClNaO4", 1),
    ("C6H6O.Na", "Phenol, sodium salt (1:1)", "C6H5NaO", 1),
    ("H3O4P.Al", "Phosphoric acid, aluminum salt (1:1)", "AlO4P", 1),
    ("C10H16N2O8.4Na", "Glycine, N,N'-1,2-ethanediylbis[N-(carboxymethyl)-, tetrasodium salt",
     "C10H12N2Na4O8", 1),
    ("C10H16N2O8.2Na", "Glycine, N,N'-1,2-ethanediylbis[N-(carboxymethyl)-, disodium salt",
     "C10H14N2Na2O8", 1),
    ("H2O3S.2Na", "Sulfurous acid, disodium salt", "Na2O3S", 1),
    ("C7H6O2.Na", "Benzoic acid, sodium salt (1:1)", "C7H5NaO2", 1),
    ("C18H34O2.Na", "9-Octadecenoic acid (9Z)-, sodium salt (1:1)", "C18H33NaO2", 1),
    ("H2O4S.Cu", "Sulfuric acid copper(2+) salt (1:1)", "CuO4S", 1),
    ("H2O4S.Fe", "Sulfuric acid iron(2+) salt (1:1)", "FeO4S", 1),
    ("C2H4O2.1/2Cu", "Acetic acid, copper(2+) salt", "C4H6CuO4", 2),
    ("C12H26O4S.Na", "Sulfuric acid monododecyl ester sodium salt (1:1)", "C12H25NaO4S", 1),
    ("C2H4O2.K", "Acetic acid, potassium salt (1:1)", "C2H3KO2", 1),
    ("HCl.Na", "Hydrochloric acid, sodium salt", "ClNa", 1),
    # Named with the anion's charge, an amine's hydrochloride, hydrates,
    # metals together: every part adds up.
    ("C6FeN6.4K", "Ferrate(4-), hexakis(cyano-C)-, potassium (1:4), (OC-6-11)-", "C6FeK4N6", 1),
    ("BH4.Na", "Borate(1-), tetrahydro-, sodium (1:1)", "BH4Na", 1),
    ("C4H11N.ClH", "1-Butanamine, hydrochloride (1:1)", "C4H12ClN", 1),
    ("C5H11NO2.ClH", "L-Valine, hydrochloride (1:1)", "C5H12ClNO2", 1),
    ("CaCl2.2H2O", "Calcium chloride (CaCl2), dihydrate", "CaCl2H4O2", 1),
    ("CaO4S.1/2H2O", "Sulfuric acid calcium salt (1:1), hydrate (2:1)", "Ca2H2O9S2", 2),
    ("CuO4S.5H2O", "Sulfuric acid copper(2+) salt (1:1), pentahydrate", "CuH10O9S", 1),
    ("MgO4S.7H2O", "Sulfuric acid magnesium salt (1:1), heptahydrate", "H14MgO11S", 1),
    ("Al.Ni", "Aluminum alloy, nonbase, Al,Ni", "AlNi", 1),
]
# periodictable's weights that are older than IUPAC's of 2021, as much as
# they differ for the counts above: Zn by 0.029 (65.409), S by 0.005.
PERIODICTABLE_ALLOWANCE = {"Zn": 0.03, "S": 0.006}


def periodictable_weights(formulas):
    program = r"""
import sys
import periodictable
for formula in sys.stdin.read().split():
    print(periodictable.formula(formula).mass)
"""
    result = subprocess.run([RDKIT_PYTHON, "-c", program], input="\n".join(formulas),
                            capture_output=True, text=True, check=True, timeout=120)
    return [float(line) for line in result.stdout.split()]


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


def iupac_weight(formula):
    return sum(IUPAC_2021[symbol] * n for symbol, n in atoms_of(formula).items())


def atoms_of(formula):
    """The atoms of a formula, multipliers (whole or fractional) applied."""
    atoms = {}
    for part in formula.split("."):
        numerator, denominator, rest = re.match(r"(\d*)(?:/(\d+))?(.*)", part).groups()
        times = int(numerator or 1) / int(denominator or 1)
        for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", rest):
            atoms[symbol] = atoms.get(symbol, 0) + int(n or 1) * times
    return atoms


class MassesTest(support.ScratchTest):
    def convert(self, formulas):
        """The fields of each formula's block, in the listing's order."""
        self.path("substances.dat").write_bytes(b"".join(
            f"RN: {i}-00-0 IN: Substance {i} SN: MF: {f} UV: N\r\n".encode()
            for i, f in enumerate(formulas, start=1)))
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx",
                        "--report", "report.tsv", "substances.dat"], cwd=self.folder,
                       check=True, timeout=60)
        blocks = self.blocks()
        self.assertEqual(len(blocks), len(formulas))
        return blocks

    def blocks(self):
        blocks = self.path("library.jdx").read_bytes().decode("latin-1").split("##TITLE=")[2:]
        return [dict(line.partition("=")[::2] for line in block.split("\r\n"))
                for block in blocks]

    def report(self):
        """The reasons of the report's rows, by line number, but for the
        registry numbers' check digits, which these listings do not mind."""
        reasons = {}
        for row in self.path("report.tsv").read_text(encoding="latin-1").splitlines()[1:]:
            number, named = row.split("\t")[:2]
            kept = [r for r in named.split(",") if r != "registry number check digit"]
            if kept:
                reasons[int(number)] = ",".join(kept)
        return reasons

    def test_every_element_against_three_references(self):
        elements = periodictable_elements()
        self.assertEqual(len(elements), 118)
        symbols = [e["symbol"] for e in elements]
        fields = self.convert(symbols)
        report = self.report()
        mf = mf_parser_masses(symbols)
        standard = [s for s in symbols if s in IUPAC_2021]
        written = {s: (float(f["##MW"]), float(f["##$EXACT MASS"]), int(f["##$NOMINAL MASS"]))
                   for s, f in zip(symbols, fields) if s in IUPAC_2021}
        rd = rdkit_elements(standard, [written[s][2] for s in standard])
        for number, (element, block) in enumerate(zip(elements, fields), start=1):
            symbol = element["symbol"]
            with self.subTest(element=symbol):
                if symbol not in IUPAC_2021:
                    # IUPAC gives only the mass number of an isotope, which
                    # is often not the one in commerce: no masses at all.
                    self.assertFalse({"##MW", "##$EXACT MASS", "##$NOMINAL MASS"} & set(block))
                    self.assertEqual(report.get(number), "no standard atomic weight")
                    continue
                self.assertIsNone(report.get(number))
                mass, exact, nominal = written[symbol]
                self.assertLessEqual(abs(mass - IUPAC_2021[symbol]), WEIGHT_DIGIT)
                isotopes = {int(a): (m, share) for a, (m, share) in element["isotopes"].items()}
                stable = {a: v for a, v in isotopes.items() if v[1] > 0}
                # The most abundant isotope, as every reference has it (Pa
                # has none in nature but its longest-lived, 231).
                common = max(stable, key=lambda a: stable[a][1]) if stable else nominal
                self.assertEqual(nominal, common)
                for name, value in (("periodictable", isotopes[common][0]),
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
                    else:
                        self.assertLessEqual(abs(IUPAC_2021[symbol] - value),
                                             WEIGHT_DIGIT + REFERENCE_ROUNDING, name)

    def test_masses_of_what_molform_holds_against_the_references(self):
        formulas = substances()
        self.assertGreaterEqual(len(formulas), 200)
        written = {}
        for formula, fields in zip(formulas, self.convert(formulas)):
            first = formula.split(".")[0]
            self.assertEqual(fields["##MOLFORM"], first)
            self.assertEqual(fields.get("##$TSCA MOLFORM", formula), formula)
            written[formula] = (float(fields["##MW"]), float(fields["##$EXACT MASS"]),
                                int(fields["##$NOMINAL MASS"]), fields.get("##$TSCA MW"))
        firsts = sorted({f.split(".")[0] for f in formulas})
        mf, rd = mf_parser_masses(firsts), rdkit_masses(firsts)
        for formula, (mass, exact, nominal, whole) in written.items():
            with self.subTest(formula=formula):
                first = formula.split(".")[0]
                # Within half a unit of the last digit, whatever the atoms.
                self.assertLessEqual(abs(mass - iupac_weight(first)), WEIGHT_DIGIT)
                self.assertLess(abs(exact - mf[first]["exact"]), 0.0001)
                atoms = atoms_of(first)
                if not RDKIT_ISOTOPES_WRONG & set(atoms):
                    self.assertLess(abs(exact - rd[first]["exact"]), 0.0001)
                    self.assertEqual(nominal, rd[first]["nominal"])
                if "." in formula:
                    self.assertLessEqual(abs(float(whole) - iupac_weight(formula)), WEIGHT_DIGIT)
                else:
                    self.assertIsNone(whole)

    def test_salts_weigh_what_they_weigh(self):
        self.assertGreaterEqual(len(SALTS_BY_HAND), 30)
        self.path("salts.dat").write_bytes(b"".join(
            f"RN: 50-00-0 IN: {name} SN: MF: {formula} UV: N\r\n".encode()
            for formula, name, _, _ in SALTS_BY_HAND))
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx", "--report",
                        "report.tsv", "salts.dat"], cwd=self.folder, check=True, timeout=60)
        blocks = self.blocks()
        weights = periodictable_weights([hill for _, _, hill, _ in SALTS_BY_HAND])
        for (formula, name, hill, units), weight, block in zip(SALTS_BY_HAND, weights, blocks):
            with self.subTest(formula=formula):
                allowance = 0.01 + sum(PERIODICTABLE_ALLOWANCE.get(symbol, 0) * int(n or 1)
                                       for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", hill))
                self.assertLessEqual(abs(float(block["##$TSCA MW"]) - weight / units),
                                     allowance / units)
                self.assertEqual(block.get("##$TSCA HILL FORMULA"), hill if units == 1 else None)
        # A metal whose charge the name does not state, and more sodium than
        # the acid has hydrogens: no whole weight.
        self.path("unknown.dat").write_bytes(
            b"RN: 50-00-0 IN: Acetic acid, copper salt SN: MF: C2H4O2.Cu UV: N\r\n"
            b"RN: 50-00-0 IN: Acetic acid, sodium salt (1:5) SN: MF: C2H4O2.5Na UV: N\r\n")
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx", "--report",
                        "report.tsv", "unknown.dat"], cwd=self.folder, check=True, timeout=60)
        for block in self.blocks():
            self.assertNotIn("##$TSCA MW", block)
            self.assertNotIn("##$TSCA HILL FORMULA", block)
        self.assertEqual(set(self.report().values()),
                         {"formula cut,charge of the metal unknown"})

    def test_decimal_counts_and_hill_order(self):
        cases = [
            # A count of 1 written before a dot is a decimal count: one part,
            # its weight, no exact or nominal mass.
            ("Li1.5Mn2O4", "Li1.5Mn2O4", str(round(1.5 * 6.94 + 2 * 54.938043 + 4 * 15.999, 3)),
             None, "non-integral count"),
            ("O1.98Ti", "O1.98Ti", f"{1.98 * 15.999 + 47.867:.3f}", None, "non-integral count"),
            # Blanks around a dot change nothing.
            ("CuO4S .5H2O", "CuO4S", "159.602", "158.88133", "formula cut"),
            ("CuO4S. 5H2O", "CuO4S", "159.602", "158.88133", "formula cut"),
            # Out of Hill order: reported, the masses kept.
            ("CUSO4", "CUSO4", "346.096", None, "not in Hill order"),
            ("CH3COOH", "CH3COOH", "60.052", None, "not in Hill order"),
            ("C2H6O", "C2H6O", "46.069", None, None),
            ("CDCl3", "CDCl3", "120.375", None, None),
        ]
        self.path("counts.dat").write_bytes(b"".join(
            f"RN: 50-00-0 IN: Case SN: MF: {formula} UV: N\r\n".encode()
            for formula, *_ in cases))
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx", "--report",
                        "report.tsv", "counts.dat"], cwd=self.folder, check=True, timeout=60)
        blocks, report = self.blocks(), self.report()
        for number, ((formula, molform, mw, exact, reasons), block) in enumerate(
                zip(cases, blocks), start=1):
            with self.subTest(formula=formula):
                self.assertEqual(block["##MOLFORM"], molform)
                self.assertEqual(block.get("##MW"), mw)
                if exact:
                    self.assertEqual(block.get("##$EXACT MASS"), exact)
                if reasons == "non-integral count":
                    self.assertNotIn("##$EXACT MASS", block)
                    self.assertNotIn("##$NOMINAL MASS", block)
                self.assertEqual(report.get(number), reasons)

    def test_what_gets_no_masses_and_why(self):
        # (formula, MW, exact, nominal, whole weight, the report's reasons
        # beyond "formula cut"); None: no such field.
        cases = [
            # Isotope labels are no multipliers, and are not guessed at.
            ("13CH4", None, None, None, None, "formula not understood"),
            ("[13C]H4", None, None, None, None, "formula not understood"),
            ("18O2", None, None, None, None, "formula not understood"),
            ("137Cs", None, None, None, None, "formula not understood"),
            ("3He", None, None, None, None, "formula not understood"),
            ("99Tc", None, None, None, None, "formula not understood"),
            # No standard atomic weight, no masses.
            ("Tc", None, None, None, None, "no standard atomic weight"),
            ("O4Tc.K", None, None, None, None, "no standard atomic weight"),
            ("O2Pu", None, None, None, None, "no standard atomic weight"),
            ("O2Th", "264.036", "264.02789", "264", None, None),
            # Deuterium and tritium.
            ("C6D6", "84.151", "84.08461", "84", None, None),
            ("CDCl3", "120.375", "118.92066", "119", None, None),
            ("D2O", "20.027", "20.02312", "20", None, None),
            ("T2O", "22.031", "22.02701", "22", None, None),
            # A hydrate's block describes its MOLFORM; the whole has its weight.
            ("CuO4S.5H2O", "159.602", "158.88133", "159", "249.677", None),
            ("CaO4S.1/2H2O", "136.134", "135.91432", "136", "145.142", None),
            # Sodium acetate, named as the salt of the acid it is: the sodium
            # took the place of a hydrogen (C2H3NaO2).
            ("C2H4O2.Na", "60.052", "60.02113", "60", "82.034", None),
            ("C2H4O2.xNa", "60.052", "60.02113", "60", None, "no molecular weight"),
        ]
        names = {"C2H4O2.Na": "Acetic acid, sodium salt (1:1)"}
        lines = [f"RN: {i}-00-0 IN: {names.get(f, f'Case {i}')} SN: MF: {f} UV: N\r\n".encode()
                 for i, (f, *_) in enumerate(cases, start=1)]
        # A formula that lost a byte: the masses of what is left would be wrong.
        lost = [("CuSO4\u00b75H2O", "bytes dropped,formula not understood"),
                ("H\u2082O", "bytes dropped,formula not understood"),
                ("CH4\rO2", "bytes dropped,formula not understood"),
                # Past the bound: not understood, and the run goes on.
                ("1000000U1000000", "formula not understood"),
                ("U1000000" * 1001, "formula not understood")]
        for formula, _ in lost:
            lines.append(f"RN: 1-00-0 IN: Lost SN: MF: {formula} UV: N\r\n".encode())
        self.path("substances.dat").write_bytes(b"".join(lines))
        result = subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx",
                                 "--report", "report.tsv", "substances.dat"], cwd=self.folder,
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        blocks = self.blocks()
        report = self.report()
        labels = ("##MW", "##$EXACT MASS", "##$NOMINAL MASS", "##$TSCA MW")
        for number, (formula, *values, reasons) in enumerate(cases, start=1):
            with self.subTest(formula=formula):
                self.assertEqual([blocks[number - 1].get(label) for label in labels], values)
                row = report.get(number, "").replace("formula cut", "").strip(",")
                self.assertEqual(row or None, reasons)
        for number, (formula, reasons) in enumerate(lost, start=len(cases) + 1):
            with self.subTest(formula=formula[:20]):
                self.assertFalse(set(labels) & set(blocks[number - 1]))
                self.assertEqual(report.get(number), reasons)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
