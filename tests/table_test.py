"""The agency's inventory table through tsca-convert: the bundled sample,
tables of every quoting case against Python's own csv module, field for
field, the text in ASCII, tables that are not whole, and the table of
confidential substances refused before any output is touched."""

import csv
import io
import json
import os
import random
import re
import subprocess
import unittest

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
SAMPLE = support.SOURCE / "examples" / "TSCAINV_122026.csv"
HEADER = ["ID", "CASRN", "casregno", "UID", "EXP", "ChemName", "DEF", "UVCB", "FLAG", "ACTIVITY"]


def entries(hpj):
    """(registry number, name, formula) of each sixteen-line entry."""
    found = []
    for entry in hpj.split(b"##TITLE=Library Entry 1 in TSCA\r\n")[1:]:
        fields = dict(line.partition(b"=")[::2] for line in entry.split(b"\r\n"))
        found.append((fields[b"##CAS REGISTRY NO"], fields[b"##CAS NAME"], fields[b"##MOLFORM"]))
        assert entry.count(b"\r\n") == 15, entry
    return found


def in_ascii(text):
    """An ASCII field as the library writes it: tabs and line breaks as
    blanks, other control bytes dropped, the few letters the generated
    tables hold by the documented table."""
    for letter, ascii in (("\u00e9", "e"), ("\u00b5", "mu"), ("\u00b0", "deg")):
        text = text.replace(letter, ascii)
    return re.sub(r"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]", "", re.sub(r"[\t\r\n]", " ", text))


def registry_number(casrn, casregno):
    """The registry number a table's row is exported with, or None: CASRN in
    ASCII where it has the form N-NN-N, else one rebuilt from casregno's
    digits where their check digit is right."""
    written = in_ascii(casrn)
    if written.strip() == "CASRN":
        return None  # the header, repeated
    if re.fullmatch(r"\d{2,7}-\d\d-\d", written.strip()):
        return written
    digits = casregno.strip().lstrip("0")
    if not re.fullmatch(r"\d{5,10}", digits):
        return None
    check = sum(int(d) * w for d, w in zip(reversed(digits[:-1]), range(1, 10))) % 10
    if check != int(digits[-1]):
        return None
    return f"{digits[:-3]}-{digits[-3:-1]}-{digits[-1]}"


class TableTest(support.ScratchTest):
    def convert(self, *arguments):
        return self.run_in_folder(support.own_devices([TSCA_CONVERT, *arguments]))

    def test_the_sample_table(self):
        result = self.convert("--json", "-o", "lib.hpj", "--report", "r.tsv", str(SAMPLE))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        counts = json.loads(result.stdout)
        self.assertEqual({k: counts[k] for k in ("examined", "exported", "polymers", "complex",
                                                   "unspecified", "not_exported_no_registry_number",
                                                   "not_exported_malformed", "empty_formula",
                                                   "active", "inactive", "uvcb", "edition")},
                         {"examined": 21, "exported": 20, "polymers": 0, "complex": 0,
                          "unspecified": 0, "not_exported_no_registry_number": 1,
                          "not_exported_malformed": 0, "empty_formula": 0,
                          "active": 18, "inactive": 2, "uvcb": 2, "edition": "12/2026"})
        # The edition is the table's, by its own name.
        (self.folder / "TSCAINV_032027.csv").write_bytes(SAMPLE.read_bytes())
        named = json.loads(self.convert("--json", "-o", os.devnull, "-s", os.devnull,
                                        "TSCAINV_032027.csv").stdout)
        self.assertEqual(named["edition"], "03/2027")
        with open(SAMPLE, newline="", encoding="utf-8") as table:
            rows = list(csv.DictReader(table))
        greek = {"\u03b1": "alpha", "\u03c9": "omega"}
        expected = [(r["CASRN"].encode(),
                     "".join(greek.get(c, c) for c in r["ChemName"]).encode(), b"")
                    for r in rows if r["CASRN"]]
        self.assertEqual(entries(self.path("lib.hpj").read_bytes()), expected)
        # Lines of the file, the header the first. The definition's
        # "150\u00b0C", which hpj does not write, is no row of the report.
        report = self.path("r.tsv").read_text(encoding="utf-8").splitlines()
        self.assertEqual(report[1:], [
            "17\tno registry number\t\tAccession-only substance, generic name withheld\t",
            "22\twritten as ASCII (\u03b1 as alpha; \u03c9 as omega)\t25322-68-3\t"
            "Poly(oxy-1,2-ethanediyl), alpha-hydro-omega-hydroxy-\t"])
        self.convert("-q", "--format", "jcamp", "-o", "lib.jdx", "--report", "r.tsv", str(SAMPLE))
        self.assertIn("13\twritten as ASCII (\u00b0 as deg)\t64742-47-8\t",
                      self.path("r.tsv").read_text(encoding="utf-8"))
        self.assertIn(b"150degC", self.path("lib.jdx").read_bytes())

    def test_tables_read_as_pythons_csv_reads_them(self):
        rng = random.Random(7)
        pieces = ["a", "b c", ",", ";", '"', '""', "\n", "\r\n", "\t", " ", "x,y", "1:1", "",
                  "  ", "(2,3)", "z\x01", '"quoted"', "trailing ", "\u00e9", "\u00b5", "\u00b0"]
        # The forms a table is saved in: the agency's, and a spreadsheet's
        # again ("CSV" where the decimal mark is a comma, "Unicode Text",
        # another's tab-separated export, an old Mac's CR).
        forms = [(",", "utf-8", "\r\n"), (",", "utf-8-sig", "\n"), (";", "cp1252", "\r\n"),
                 ("\t", "utf-16", "\r\n"), ("\t", "utf-16-be", "\n"), ("\t", "utf-8", "\n"),
                 (",", "utf-8", "\r"), (";", "utf-16-le", "\r")]
        for case in range(12):
            separator, encoding, line_end = forms[case % len(forms)]
            with self.subTest(case=case, separator=separator, encoding=encoding,
                              line_end=line_end):
                self.new_folder()
                # The inventory's columns in another order, and one unknown.
                header = HEADER + ["NEW_COLUMN"]
                rng.shuffle(header)
                rows = []
                for n in range(300):
                    row = {c: "".join(rng.choice(pieces) for _ in range(rng.randint(0, 4)))
                           for c in header}
                    digits = f"{n + 10}00{n % 10}"
                    row["casregno"] = rng.choice([digits, "", " " + digits])
                    row["CASRN"] = rng.choice(["", f"{n + 10}-00-{n % 10}", f" {n + 10}-11-1 ",
                                               f"19{n % 90 + 10}-01-0{n % 9 + 1}", "CASRN"])
                    rows.append(row)
                out = io.StringIO(newline="")
                # A lone CR ends Python's own records unless quoted.
                quoting = (csv.QUOTE_ALL if case % 3 == 0 or line_end == "\r"
                           else csv.QUOTE_MINIMAL)
                writer = csv.DictWriter(out, fieldnames=header, delimiter=separator,
                                        quoting=quoting, lineterminator=line_end)
                writer.writeheader()
                writer.writerows(rows)
                text = out.getvalue()
                if encoding == "utf-16-be":
                    data = b"\xfe\xff" + text.encode(encoding)
                else:
                    data = text.encode(encoding)
                self.path("table.csv").write_bytes(data)
                result = self.convert("-q", "-o", "lib.hpj", "--report", "r.tsv", "table.csv")
                self.assertEqual(result.returncode, 0, result.stderr)
                # Python's reading of the same text, field for field, and the
                # line each record starts on.
                reader = csv.DictReader(io.StringIO(text, newline=""), delimiter=separator)
                self.assertEqual(reader.fieldnames, header)
                read, starts, line = [], [], reader.line_num
                for r in reader:
                    read.append(r)
                    starts.append(line + 1)
                    line = reader.line_num
                self.assertEqual(len(read), len(rows))
                expected, skipped = [], {}
                for r, start in zip(read, starts):
                    number = registry_number(r["CASRN"], r["casregno"])
                    if number:
                        expected.append((number.encode(), in_ascii(r["ChemName"]).encode(), b""))
                    else:
                        skipped[str(start)] = ("header repeated" if r["CASRN"].strip() == "CASRN"
                                               else "no registry number" if not r["CASRN"].strip()
                                               else "registry number not valid")
                self.assertEqual(entries(self.path("lib.hpj").read_bytes()), expected)
                report = [row.split("\t") for row in
                          self.path("r.tsv").read_text(encoding="utf-8").splitlines()[1:]]
                self.assertEqual({row[0]: row[1] for row in report if row[1] in (
                    "header repeated", "no registry number", "registry number not valid")},
                    skipped)
                summary = self.path("tsca.txt").read_bytes().decode("ascii")
                self.assertIn(f"Total examined: {len(rows)}\r\n", summary)

    def test_text_in_ascii(self):
        # Names of the inventory with Greek letters and signs, in UTF-8 and
        # in Windows-1252, and what no rule covers.
        cases = [
            ("\u00b5-Oxodiiron".encode(), b"mu-Oxodiiron", "\u00b5 as mu"),
            ("\u00b5-Oxodiiron".encode("cp1252"), b"mu-Oxodiiron", "\u00b5 as mu"),
            ("\u03bc-Oxo-bis[copper]".encode(), b"mu-Oxo-bis[copper]", "\u03bc as mu"),
            ("\u03b2-Alanine".encode(), b"beta-Alanine", "\u03b2 as beta"),
            ("\u03b3-Butyrolactone".encode(), b"gamma-Butyrolactone", "\u03b3 as gamma"),
            ("Estra-1,3,5(10)-triene-3,17\u03b2-diol".encode(), b"Estra-1,3,5(10)-triene-3,17beta-diol",
             "\u03b2 as beta"),
            ("\u0394-Tetrahydrocannabinol".encode(), b"delta-Tetrahydrocannabinol", "\u0394 as delta"),
            ("(\u00b1)-Limonene".encode("cp1252"), b"(+/-)-Limonene", "\u00b1 as +/-"),
            ("Ethane, 1,1\u2032-oxybis-".encode(), b"Ethane, 1,1'-oxybis-", "\u2032 as '"),
            ("Boiling 100 \u00b0C, 2\u00d73 \u00bd".encode("cp1252"), b"Boiling 100 degC, 2x3 1/2",
             "\u00b0 as deg; \u00d7 as x; \u00bd as 1/2"),
            ("CuSO4\u00b75H2O salt".encode(), b"CuSO4.5H2O salt", "\u00b7 as ."),
            ("Caf\u00e9 \u00e0 la cr\u00e8me".encode(), b"Cafe a la creme",
             "\u00e9 as e; \u00e0 as a; \u00e8 as e"),
            ("Stra\u00dfe \u0141\u00f3d\u017a \u00c6".encode(), b"Strasse Lodz AE",
             "\u00df as ss; \u0141 as L; \u00f3 as o; \u017a as z; \u00c6 as AE"),
            ("\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6".encode(), b"alphabetagammadeltaepsilonzeta",
             "\u03b1 as alpha; \u03b2 as beta; \u03b3 as gamma; \u03b4 as delta;"
             " \u03b5 as epsilon; ..."),
        ]
        lost = [(b"nul\x00byte", b"nulbyte"), ("\u4e2d\u6587 name".encode(), b" name")]
        rows = [(name, ascii, f"written as ASCII ({notes})") for name, ascii, notes in cases]
        rows += [(name, ascii, "bytes dropped") for name, ascii in lost]
        self.path("table.csv").write_bytes(
            b"CASRN,ChemName\r\n" + b"".join(b"50-00-0,\"%s\"\r\n" % name for name, _, _ in rows))
        result = self.convert("-q", "-o", "lib.hpj", "--report", "r.tsv", "table.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([name for _, name, _ in entries(self.path("lib.hpj").read_bytes())],
                         [ascii for _, ascii, _ in rows])
        report = [row.split("\t")[1] for row in
                  self.path("r.tsv").read_text(encoding="utf-8").splitlines()[1:]]
        self.assertEqual(report, [reason for _, _, reason in rows])

    def test_rows_that_are_not_whole(self):
        huge = b"x" * (10 << 20)
        table = (b"CASRN,ChemName,DEF\r\n"
                 b"50-00-0,Formaldehyde,\r\n"
                 b"64-17-5,Ethanol\r\n"                       # too few fields
                 b"67-56-1,Methanol,a,b\r\n"                  # too many
                 b"71-43-2,Benzene," + huge + b"\r\n"         # a field of 10 MB
                 b"7732-18-5,Water,\r\n"
                 b"108-88-3,\"Toluene, never closed\r\n")
        self.path("table.csv").write_bytes(table)
        result = self.convert("-q", "-o", "lib.hpj", "--report", "r.tsv", "table.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([rn for rn, _, _ in entries(self.path("lib.hpj").read_bytes())],
                         [b"50-00-0", b"7732-18-5"])
        reasons = [row.split("\t")[:2] for row in self.path("r.tsv").read_text().splitlines()[1:]]
        # The lines of the file, its header the first.
        self.assertEqual(reasons, [["3", "too few fields"], ["4", "too many fields"],
                                   ["5", "field past 1 MiB"], ["7", "unclosed quote"]])
        self.assertIn(b"Total examined: 6\r\n", self.path("tsca.txt").read_bytes())

    def test_a_table_without_the_inventorys_columns_is_refused(self):
        self.path("PMNACC_122026.csv").write_bytes(
            b"ACCESSION_NO,GENERIC_NAME,CASRN_WITHHELD\r\nP-12-0001,Substituted alkene,Y\r\n")
        self.path("tsca.hpj").write_bytes(b"earlier library")
        self.path("notes.txt").write_bytes(b"Hello, world\r\n")
        for table, columns in (("PMNACC_122026.csv", "ACCESSION_NO, GENERIC_NAME, CASRN_WITHHELD"),
                               ("notes.txt", "Hello, world")):
            result = self.convert(table)
            self.assertEqual((result.returncode, result.stderr.decode()), (1, (
                f"tsca-convert: {table}: is a table without the inventory's columns"
                f" CASRN and ChemName (its columns: {columns})\n")))
        self.assertEqual(self.path("tsca.hpj").read_bytes(), b"earlier library")
        self.assertFalse(self.path("tsca.txt").exists())

    def test_formulas_from_a_table_the_user_has(self):
        self.path("TSCAINV_122026.csv").write_bytes(
            b"ID,CASRN,ChemName,ACTIVITY\r\n"
            b"1,50-00-0,Formaldehyde,ACTIVE\r\n"
            b"2,7758-99-8,\"Sulfuric acid copper(2+) salt (1:1), pentahydrate\",ACTIVE\r\n"
            b"3,9002-88-4,\"Ethene, homopolymer\",ACTIVE\r\n"
            b"4,68476-85-7,\"Petroleum gases, liquefied\",ACTIVE\r\n"
            b"5,64-17-5,Ethanol,ACTIVE\r\n"
            b"6,7732-18-5,Water,ACTIVE\r\n")
        # As the CompTox dashboard exports them, and as PubChem does.
        tables = {
            "comptox.csv": b"DTXSID,PREFERRED_NAME,CASRN,MOLECULAR_FORMULA\r\n"
                           b"DTXSID7020637,Formaldehyde,50-00-0,CH2O\r\n"
                           b"x,Copper sulfate,0007758-99-8,CuO4S.5H2O\r\n"
                           b"x,Polyethylene,9002-88-4,(C2H4)x\r\n"
                           b"x,LPG,68476-85-7,Unspecified\r\n"
                           b"x,Water,7732185,H\xe2\x82\x82O\r\n"
                           b"x,Benzene,71-43-2,C6H6\r\n",
            "pubchem.tsv": b"cid\tcmpdname\tcas\tmf\r\n"
                           b"712\tFormaldehyde\t50-00-0\tCH2O\r\n"
                           b"24462\tCopper sulfate\t7758-99-8\tCuO4S.5H2O\r\n"
                           b"6325\tEthylene\t9002-88-4\t(C2H4)x\r\n"
                           b"0\tLPG\t68476-85-7\tUnspecified\r\n"
                           b"962\tWater\t7732-18-5\tH\xe2\x82\x82O\r\n"
                           b"241\tBenzene\t71-43-2\tC6H6\r\n",
        }
        for name, data in tables.items():
            with self.subTest(formulas=name):
                self.path(name).write_bytes(data)
                result = self.convert("--json", "--formulas", name, "--format", "jcamp",
                                      "-o", "lib.jdx", "--report", "r.tsv", "TSCAINV_122026.csv")
                self.assertEqual(result.returncode, 0, result.stderr)
                counts = json.loads(result.stdout)
                self.assertEqual({k: counts[k] for k in ("examined", "exported", "polymers",
                                                           "unspecified", "complex",
                                                           "formulas_unmatched")},
                                 {"examined": 6, "exported": 4, "polymers": 1, "unspecified": 1,
                                  "complex": 1, "formulas_unmatched": 1})
                library = self.path("lib.jdx").read_bytes()
                self.assertIn(b"##MOLFORM=CH2O\r\n##CAS REGISTRY NO=50-00-0\r\n##MW=30.026", library)
                self.assertIn(b"##MOLFORM=CuO4S\r\n##$TSCA MOLFORM=CuO4S.5H2O\r\n"
                              b"##$TSCA MW=249.677\r\n", library)
                # Ethanol has none; water's subscript is written as a digit,
                # and its masses are those of H2O.
                self.assertIn(b"##CAS NAME=Ethanol\r\n##MOLFORM=\r\n##CAS REGISTRY NO=64-17-5\r\n"
                              b"##$TSCA ID=5", library)
                self.assertIn(b"##MOLFORM=H2O\r\n##CAS REGISTRY NO=7732-18-5\r\n##MW=18.015\r\n",
                              library)
                reasons = {row.split("\t")[0]: row.split("\t")[1] for row in
                           self.path("r.tsv").read_text(encoding="utf-8").splitlines()[1:]}
                self.assertEqual(reasons, {"3": "formula cut", "4": "polymer", "5": "unspecified",
                                           "7": "written as ASCII (\u2082 as 2)"})
        # A table without the columns, and a listing, which has formulas.
        self.path("other.csv").write_bytes(b"name,weight\r\nwater,18\r\n")
        result = self.convert("--formulas", "other.csv", "TSCAINV_122026.csv")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"other.csv: is no table of formulas", result.stderr)
        self.path("tscainv.dat").write_bytes(b"RN: 50-00-0 IN: F SN: MF: CH2O UV: N\r\n")
        result = self.convert("-q", "--formulas", "comptox.csv")
        self.assertEqual((result.returncode, result.stderr),
                         (0, b"tsca-convert: comptox.csv: not read: the listing has formulas of"
                             b" its own\n"))

    def test_a_table_after_a_spreadsheet_and_a_second_download(self):
        # Saved again by a spreadsheet that made registry numbers dates, put
        # together with a second copy (a header in the middle), named as a
        # browser names a second download.
        self.path("TSCAINV_122026 (1).csv").write_bytes(
            "ID;CASRN;casregno;UID;EXP;ChemName\r\n"
            "1;1975-09-02;75092;;;Dichloromethane\r\n"
            "2;12/4/1950;50011;;;Guanidine\r\n"
            "ID;CASRN;casregno;UID;EXP;ChemName\r\n"
            "3;1950-01-01;50010;;;Wrong check digit\r\n"
            "4;;;C-1234;06/2031;\u00b5-Oxo, confidential\r\n".encode("cp1252"))
        result = self.convert("--json", "--format", "jcamp", "-o", "lib.jdx", "--report", "r.tsv",
                              "TSCAINV_122026 (1).csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        counts = json.loads(result.stdout)
        self.assertEqual({k: counts[k] for k in ("exported", "registry_number_rebuilt",
                                                   "not_exported_malformed",
                                                   "not_exported_no_registry_number", "edition")},
                         {"exported": 2, "registry_number_rebuilt": 2, "not_exported_malformed": 1,
                          "not_exported_no_registry_number": 2, "edition": "12/2026"})
        self.assertEqual(self.path("r.tsv").read_text(encoding="utf-8").splitlines()[1:], [
            "2\tregistry number rebuilt (CASRN held 1975-09-02)\t75-09-2\tDichloromethane\t",
            "3\tregistry number rebuilt (CASRN held 12/4/1950)\t50-01-1\tGuanidine\t",
            "4\theader repeated\tCASRN\tChemName\t",
            "5\tregistry number not valid\t1950-01-01\tWrong check digit\t",
            "6\tno registry number\t\tmu-Oxo, confidential\t"])
        library = self.path("lib.jdx").read_bytes()
        self.assertIn(b"##$TSCA EDITION=12/2026\r\n", library)
        self.assertIn(b"##CAS REGISTRY NO=75-09-2\r\n", library)

    def test_what_the_inventory_says_of_a_confidential_identity(self):
        self.path("t.csv").write_bytes(b"ID,CASRN,UID,EXP,ChemName\n7,50-00-0,C-1234,06/2031,F\n")
        self.assertEqual(self.convert("-q", "--format", "jcamp", "-o", "lib.jdx", "t.csv")
                         .returncode, 0)
        self.assertIn(b"##$TSCA ID=7\r\n##$TSCA UID=C-1234\r\n##$TSCA EXP=06/2031\r\n",
                      self.path("lib.jdx").read_bytes())

    def test_formulas_that_disagree_and_an_old_listing_as_formulas(self):
        self.path("t.csv").write_bytes(b"CASRN,ChemName\n50-00-0,Formaldehyde\n64-17-5,Ethanol\n"
                                       b"7732-18-5,Water\n")
        self.path("f.csv").write_bytes(b"CAS;MF\n50-00-0;CH2O\n50-00-0;C H2O\n64-17-5;C2H6O\n"
                                       b"64-17-5;C2H5OH\n")
        result = self.convert("--json", "--formulas", "f.csv", "--report", "r.tsv",
                              "-o", "lib.hpj", "t.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        counts = json.loads(result.stdout)
        self.assertEqual((counts["formulas_conflicting"], counts["formulas_disagree"]), (1, 1))
        self.assertEqual(entries(self.path("lib.hpj").read_bytes()),
                         [(b"50-00-0", b"Formaldehyde", b"CH2O"), (b"64-17-5", b"Ethanol", b""),
                          (b"7732-18-5", b"Water", b"")])
        self.assertEqual(self.path("r.tsv").read_text().splitlines()[1:],
                         ["3\tformulas disagree (C2H6O / C2H5OH)\t64-17-5\tEthanol\t"])
        # A labelled listing of other days gives its formulas, cut as ever.
        self.path("old.dat").write_bytes(b"RN: 50-00-0 IN: F SN: MF: CH2O UV: N\r\n"
                                         b"RN: 7732-18-5 IN: W SN: MF: H2O.x UV: N\r\n")
        result = self.convert("-q", "--formulas", "old.dat", "-o", "lib.hpj", "t.csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(entries(self.path("lib.hpj").read_bytes()),
                         [(b"50-00-0", b"Formaldehyde", b"CH2O"), (b"64-17-5", b"Ethanol", b""),
                          (b"7732-18-5", b"Water", b"H2O")])

    def test_memory_is_bounded_by_the_work_not_by_a_row(self):
        # One row of 100 MB of commas: its fields past the header's are
        # counted, not kept.
        with open(self.path("commas.csv"), "wb") as table:
            table.write(b"CASRN,ChemName\n50-00-0,Formaldehyde\n64-17-5,")
            for _ in range(100):
                table.write(b"," * (1 << 20))
            table.write(b"\n67-56-1,Methanol\n")
        status, kib, error = self.peak_kib(
            [TSCA_CONVERT, "-q", "-o", "lib.hpj", "--report", "r.tsv", "commas.csv"])
        self.assertEqual(status, 0, error)
        self.assertLess(kib, 64 * 1024)
        self.assertEqual([row.split("\t")[:2] for row in
                          self.path("r.tsv").read_text().splitlines()[1:]],
                         [["3", "too many fields"]])
        self.assertEqual(len(entries(self.path("lib.hpj").read_bytes())), 2)

    def test_columns_that_two_would_take_are_refused(self):
        self.path("t.csv").write_bytes(b"CASRN,ChemName,CASRN\n50-00-0,F,64-17-5\n")
        self.path("f.csv").write_bytes(b"CAS,CASRN,MF\n50-00-0,50-00-0,CH2O\n")
        self.path("good.csv").write_bytes(b"CASRN,ChemName\n50-00-0,F\n")
        for arguments, words in (
                (["t.csv"], "t.csv: is a table with 2 columns CASRN (columns 1, 3): keep the one"),
                (["--formulas", "f.csv", "good.csv"],
                 "f.csv: is a table of formulas with 2 columns of registry numbers (CAS, CASRN)")):
            with self.subTest(arguments=arguments):
                result = self.convert(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertIn(words, result.stderr.decode())
                self.assertFalse(self.path("tsca.hpj").exists())

    def test_the_formula_table_is_never_an_output(self):
        self.path("t.csv").write_bytes(b"CASRN,ChemName\n50-00-0,F\n")
        formulas = b"CAS,MF\n50-00-0,CH2O\n"
        self.path("f.csv").write_bytes(formulas)
        os.link(self.path("f.csv"), self.path("same.csv"))
        for option in ("-o", "-s", "--report"):
            with self.subTest(option=option):
                result = self.convert("--formulas", "f.csv", option, "same.csv", "t.csv")
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, "tsca-convert: same.csv: is the formula table f.csv itself\n"))
                self.assertEqual(self.path("f.csv").read_bytes(), formulas)

    def test_a_listing_is_read_as_before(self):
        # "CASRN" in a listing's first line does not make it a table.
        self.path("tscainv.dat").write_bytes(
            b"RN: 50-00-0 IN: CASRN,ChemName SN: MF: CH2O UV: N\r\n")
        self.assertEqual(self.convert("-q").returncode, 0)
        self.assertEqual(entries(self.path("tsca.hpj").read_bytes()),
                         [(b"50-00-0 ", b"CASRN,ChemName ", b"CH2O ")])


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
