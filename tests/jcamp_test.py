"""Reads the libraries back with standard JCAMP-DX readers for the sample
listing and a generated one: jcampconverter (pinned in tests/jcamp) for both
formats, and JSpecView (Debian's libjmol-java), a strict reader, for the
standard format of --format jcamp."""

import os
import pathlib
import random
import subprocess
import sys
import tempfile
import unittest

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
NODE = os.environ.get("NODE", "node")
READER = support.SOURCE / "tests" / "jcamp" / "read_library.mjs"
JCAMP_READER = support.SOURCE / "tests" / "jcamp" / "read_jcamp.mjs"
JSPECVIEW_READER = support.SOURCE / "tests" / "jspecview" / "ReadLibrary.java"
JAVAC = os.environ.get("JAVAC", "javac")
JAVA = os.environ.get("JAVA", "java")
JMOL_JAR = os.environ.get("JMOL_JAR", "/usr/share/java/jmol.jar")
GENERATOR = support.SOURCE / "bench" / "generate_listing.py"
# A CAS name of 212 characters, as the inventory has them.
CUPRATE = ("Cuprate(4-), [2-[[[[3-[[4-chloro-6-[[4-[[2-(sulfooxy)ethyl]sulfonyl]phenyl]amino]"
           "-1,3,5-triazin-2-yl]amino]-2-hydroxy-5-sulfophenyl]azo]phenylmethyl]azo]-4-"
           "sulfobenzoato(6-)]-, tetrasodium")
LONG_NAME = (b"Benzenesulfonic acid, 4-[[4-[[4-(dimethylamino)phenyl]azo]-2-methylphenyl]"
             b"azo]-, sodium salt, reaction products with 2,2'-[(1-methylethylidene)bis"
             b"(4,1-phenyleneoxymethylene)]bis[oxirane] and formaldehyde")


class JcampReaderTest(support.ScratchTest):
    def read_back(self, listing):
        subprocess.run([TSCA_CONVERT, "-q", "--end-records", "-o", "end.jdx", listing],
                       cwd=self.folder, check=True)
        summary = subprocess.run([TSCA_CONVERT, "-s", "-", "-o", "plain.jdx", listing],
                                 cwd=self.folder, check=True, capture_output=True).stdout
        exported = summary.split(b"\r\n")[1].split(b":")[1].strip().decode()
        result = subprocess.run([NODE, str(READER), "end.jdx", "plain.jdx", exported],
                                cwd=self.folder, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr + result.stdout)
        self.assertIn("all exact", result.stdout)
        return int(exported)

    def test_sample_listing(self):
        self.put_sample("sample.dat")
        self.assertEqual(self.read_back("sample.dat"), 26)

    def test_generated_listing(self):
        subprocess.run([sys.executable, str(GENERATOR), "5000", "generated.dat"],
                       cwd=self.folder, check=True)
        self.assertGreater(self.read_back("generated.dat"), 2000)


def read_as(label, value):
    """What a reader gives for `value` written after `label`, its line
    breaks read as blanks: the value itself, as a line breaks only at a
    single blank between two words, but for "$$", which is written "$ $"."""
    del label  # the lines a label leaves room for change nothing
    return value.replace("$$", "$ $").replace("$$", "$ $")


def records(block):
    """The records of one block as written, label to value, the lines of a
    value that goes on over several joined by blanks."""
    fields, label = {}, None
    for line in block.split(b"\r\n"):
        if line.startswith(b"##"):
            label, _, value = line.partition(b"=")
            fields[label] = value
        elif label is not None and not line.startswith(b"$$"):
            fields[label] += b" " + line
    return fields


def expected_spectra(hpj):
    """What a reader should find in the standard library written for the same
    listing as the entries `hpj`: each entry's fields trimmed and the one
    peak. The titles are left out here (see without_titles) and checked
    against literal ones in test_titles_and_comment_marks."""
    spectra = []
    for entry in hpj.split(b"##TITLE=")[1:]:
        fields = {}
        for line in entry.split(b"\r\n"):
            label, _, value = line.partition(b"=")
            fields[label] = value.decode("latin-1").strip()
        name = read_as("##CAS NAME=", fields[b"##CAS NAME"])
        formula = read_as("##MOLFORM=", fields[b"##MOLFORM"])
        registry = read_as("##CAS REGISTRY NO=", fields[b"##CAS REGISTRY NO"])
        spectra.append("\t".join(["spectrum", name, formula, registry, "2.0,1000.0"]))
    return spectra


EXTRAS = (b"##NAMES", b"##$TSCA MOLFORM", b"##$TSCA MW", b"##MW", b"##$EXACT MASS",
          b"##$NOMINAL MASS", b"##$TSCA ID", b"##$TSCA ACTIVITY", b"##$TSCA FLAG",
          b"##$TSCA UVCB", b"##$TSCA DEF")


def with_extras(spectra, jcamp):
    """`spectra` with the values a reader should also find in each block of
    the library `jcamp`, as written there: the synonym, the whole formula,
    the weight and the masses (empty where a block has none)."""
    blocks = jcamp.split(b"##TITLE=")[1:]
    if b"##DATA TYPE=LINK" in blocks[0]:
        blocks = blocks[1:]
    rows = []
    for row, block in zip(spectra, blocks, strict=True):
        fields = records(b"##TITLE=" + block)
        rows.append("\t".join([row] + [fields.get(label, b"").decode("latin-1")
                                       for label in EXTRAS]))
    return rows


def without_titles(spectra):
    return ["\t".join(row.split("\t")[:1] + row.split("\t")[2:]) for row in spectra]


class StrictReaderTest(support.ScratchTest):
    @classmethod
    def setUpClass(cls):
        cls.classes = tempfile.mkdtemp(prefix="tsca-jspecview-")
        subprocess.run([JAVAC, "-d", cls.classes, "-cp", JMOL_JAR, str(JSPECVIEW_READER)],
                       check=True, timeout=300)

    def jspecview(self, library, *how):
        result = subprocess.run(
            [JAVA, "-cp", f"{self.classes}:{JMOL_JAR}", "ReadLibrary", library, *how],
            cwd=self.folder, capture_output=True, text=True, encoding="latin-1", timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        return lines[:-1], lines[-1]

    def jcampconverter(self, library):
        result = subprocess.run([NODE, str(JCAMP_READER), library], cwd=self.folder,
                                capture_output=True, text=True, encoding="latin-1", timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.splitlines()

    def check_listing(self, listing):
        subprocess.run([TSCA_CONVERT, "-q", "-o", "entries.hpj", listing], cwd=self.folder,
                       check=True)
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "library.jdx", listing],
                       cwd=self.folder, check=True)
        expected = with_extras(expected_spectra(self.path("entries.hpj").read_bytes()),
                               self.path("library.jdx").read_bytes())
        spectra, log = self.jspecview("library.jdx")
        self.assertEqual(without_titles(spectra), expected)
        self.assertEqual(log, "log\t", "JSpecView reported problems")
        self.assertEqual(without_titles(self.jcampconverter("library.jdx")), expected)
        return len(expected)

    def test_sample_listing(self):
        self.put_sample("sample.dat")
        self.assertEqual(self.check_listing("sample.dat"), 26)

    def test_generated_listing(self):
        subprocess.run([sys.executable, str(GENERATOR), "3000", "generated.dat"],
                       cwd=self.folder, check=True)
        self.assertGreater(self.check_listing("generated.dat"), 1000)

    def test_titles_and_comment_marks(self):
        # A title is never empty; "$$", which readers take for the start of
        # a comment, is written so that they keep the whole value.
        self.path("titles.dat").write_bytes(
            b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV:\n"
            b"RN: 64-17-5 IN: SN: Ethyl alcohol MF: C2H6O UV:\n"
            b"IN: SN: MF: H2O UV:\n"
            b"RN: IN: SN: MF: . UV:\n"
            b"RN: 7732-18-5 IN: a$$b SN: s$$y MF: C$$H UV:\n"
            b"RN: 7758-99-8 IN: " + LONG_NAME + b" SN: MF: CuO4S.5H2O UV:\n"
            b"RN: 1-00-0 IN: " + b"x" * 100 + b" y$$" + b"z" * 90 + b" SN: MF: C UV:\n")
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "titles.jdx",
                        "titles.dat"], cwd=self.folder, check=True)
        # Then the synonym, the whole formula and its weight where it was
        # cut, the weight, the exact and the nominal mass of ##MOLFORM. A
        # long name goes on over lines, read whole; so does a word longer
        # than a line, on a line of its own length.
        long = LONG_NAME.decode()
        title = name = "x" * 100 + " y$ $" + "z" * 90
        expected = [
            "spectrum\tFormaldehyde\tFormaldehyde\tCH2O\t50-00-0\t2.0,1000.0"
            "\t\t\t\t30.026\t30.01056\t30\t\t\t\t\t",
            "spectrum\tCAS 64-17-5\t\tC2H6O\t64-17-5\t2.0,1000.0\tEthyl alcohol"
            "\t\t\t46.069\t46.04186\t46\t\t\t\t\t",
            "spectrum\tH2O\t\tH2O\t\t2.0,1000.0\t\t\t\t18.015\t18.01056\t18\t\t\t\t\t",
            "spectrum\tunnamed substance\t\t\t\t2.0,1000.0\t\t.\t\t\t\t\t\t\t\t\t",
            "spectrum\ta$ $b\ta$ $b\tC$ $H\t7732-18-5\t2.0,1000.0\ts$ $y\t\t\t\t\t\t\t\t\t\t",
            f"spectrum\t{long}\t{long}\tCuO4S\t7758-99-8\t2.0,1000.0\t\tCuO4S.5H2O\t249.677"
            "\t159.602\t158.88133\t159\t\t\t\t\t",
            f"spectrum\t{title}\t{name}\tC\t1-00-0\t2.0,1000.0\t\t\t\t12.011\t12.00000\t12\t\t\t\t\t",
        ]
        self.assertEqual(name, read_as("##CAS NAME=", "x" * 100 + " y$$" + "z" * 90))
        library = self.path("titles.jdx").read_bytes()
        # Only a run with no blank to break at passes 80 characters.
        for line in library.split(b"\r\n"):
            if len(line) > 80:
                self.assertNotIn(b" ", line.split(b"=", 1)[-1], line)
        spectra, log = self.jspecview("titles.jdx")
        self.assertEqual(spectra, expected)
        self.assertEqual(log, "log\t")
        self.assertEqual(self.jcampconverter("titles.jdx"), expected)

    def test_long_names_are_read_back_as_listed(self):
        # Runs of 60 to 200 characters without a blank, double blanks, a
        # trailing blank, and a real name of the inventory with a run of 190.
        rng = random.Random(11)
        names = [CUPRATE]
        for n in range(40):
            words = ["".join(rng.choice("abc-,()[]123") for _ in range(rng.randint(1, 200)))
                     for _ in range(rng.randint(1, 5))]
            names.append(rng.choice(["  ", " "]).join(words) + ("" if n % 3 else " "))
        listing = "".join(f"RN: 50-00-0 IN: {name} SN: MF: C UV:\n" for name in names)
        self.path("long.dat").write_text(listing)
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "long.jdx", "long.dat"],
                       cwd=self.folder, check=True)
        expected = [name.strip() for name in names]
        spectra, _ = self.jspecview("long.jdx")
        self.assertEqual([row.split("\t")[2] for row in spectra], expected)
        self.assertEqual([row.split("\t")[2] for row in self.jcampconverter("long.jdx")], expected)

    def test_what_the_inventory_table_says_is_read_back(self):
        # The agency's table under its own name: its edition, and for each
        # substance its ID, activity, flags, UVCB mark and definition.
        table = support.SOURCE / "examples" / "TSCAINV_122026.csv"
        self.path("TSCAINV_122026.csv").write_bytes(table.read_bytes())
        subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", "table.jdx",
                        "TSCAINV_122026.csv"], cwd=self.folder, check=True)
        library = self.path("table.jdx").read_bytes()
        self.assertIn(b"##BLOCKS=0000000000000000020\r\n##$TSCA EDITION=12/2026\r\n", library)
        self.assertLessEqual(max(map(len, library.split(b"\r\n"))), 80)
        spectra, log = self.jspecview("table.jdx")
        self.assertEqual(log, "log\t")
        self.assertEqual(self.jcampconverter("table.jdx"), spectra)
        rows = {row.split("\t")[4]: row.split("\t")[-5:] for row in spectra}
        definition = ("A complex combination of hydrocarbons obtained by treating a petroleum "
                      "fraction with hydrogen in the presence of a catalyst. It consists of "
                      "hydrocarbons having carbon numbers predominantly in the range of C9 "
                      "through C16 and boiling in the range of approximately 150degC to 290degC.")
        self.assertEqual(rows["64742-47-8"], ["12", "ACTIVE", "", "Y", definition])
        self.assertEqual(rows["1336-36-3"], ["13", "INACTIVE", "S,XU", "", ""])
        self.assertEqual(rows["50-00-0"], ["1", "ACTIVE", "", "", ""])
        self.assertEqual(len(rows), 20)

    def test_small_libraries_open_in_the_file_loader(self):
        # JSpecView's loader takes a file under 400 characters for binary,
        # and opens no LINK block that links nothing.
        self.path("one.dat").write_bytes(b"RN: 50-00-0 IN: a SN: MF: C UV:\n")
        self.path("none.dat").write_bytes(b"")
        self.path("many.dat").write_bytes(b"".join(
            b"RN: %d-00-0 IN: Substance %d SN: MF: C%dH UV:\n" % (n, n, n)
            for n in range(1, 301)))
        for name, listing, output, spectra in (("empty.jdx", "none.dat", "empty.jdx", 0),
                                                ("one.jdx", "one.dat", "one.jdx", 1),
                                                ("piped-one.jdx", "one.dat", "-", 1),
                                                ("many.jdx", "many.dat", "many.jdx", 300)):
            with self.subTest(library=name):
                result = subprocess.run([TSCA_CONVERT, "-q", "--format", "jcamp", "-o", output,
                                         listing], cwd=self.folder, check=True,
                                        capture_output=True)
                if output == "-":
                    self.path(name).write_bytes(result.stdout)
                self.assertGreaterEqual(len(self.path(name).read_bytes()), 400)
                # Past 100 blocks the loader opens the first spectrum; asked
                # for a range, JSpecView reads them all.
                read, log = self.jspecview(name, "loader")
                self.assertEqual((len(read), log), (min(spectra, 1) if spectra > 100 else spectra,
                                                    "log\t"))
                read, log = self.jspecview(name)
                self.assertEqual((len(read), log), (spectra, "log\t"))
                self.assertEqual(len(self.jcampconverter(name)), spectra)

    def test_standard_output_is_plain_concatenation(self):
        self.put_sample()
        library = subprocess.run([TSCA_CONVERT, "--format", "jcamp", "-o", "-"],
                                 cwd=self.folder, check=True, capture_output=True).stdout
        self.assertNotIn(b"DATA TYPE=LINK", library)
        self.path("piped.jdx").write_bytes(library)
        spectra, _ = self.jspecview("piped.jdx")
        self.assertEqual(len(spectra), 26)
        self.assertEqual(len(self.jcampconverter("piped.jdx")), 26)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
