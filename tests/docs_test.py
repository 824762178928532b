"""The documents cannot drift from the code: every path of the tree that
the README, CONTRIBUTING and docs/ put in backticks or link to exists, and
every count and size they give is what the command they name produces, or
the constant of the code it describes. Timings are measurements of a named
command on a named machine, and are not checked."""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("conversion", "cli", "shell", "web", "cmake", "tests", "fuzz", "bench",
           "packaging", "examples", "docs", "scripts")
TSCA_CONVERT = os.environ.get("TSCA_CONVERT")
NODE = os.environ.get("NODE")
GENERATOR = SOURCE / "bench" / "generate_listing.py"


def named_paths(document):
    text = document.read_text()
    for quoted in re.findall(r"`([^`\s]+)`", text):
        if quoted.split("/")[0] in FOLDERS and "/" in quoted:
            yield quoted, SOURCE
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
        if "://" not in target:
            yield target, document.parent


def prose(name):
    """A document's text with its lines joined, as a sentence reads."""
    return re.sub(r"\s+", " ", (SOURCE / name).read_text())


def source_constant(path, pattern):
    match = re.search(pattern, (SOURCE / path).read_text())
    assert match, f"{pattern} not in {path}"
    return match[1]


def thousands(n):
    return f"{n:,}"


def megabytes(size):
    return f"{size / 1e6:.0f} MB"


class DocsTest(unittest.TestCase):
    def test_named_files_exist(self):
        documents = [SOURCE / "README.md", SOURCE / "CONTRIBUTING.md",
                     *sorted((SOURCE / "docs").glob("*.md"))]
        for document in documents:
            for path, base in named_paths(document):
                with self.subTest(document=document.name, path=path):
                    pattern = path.rstrip("/")
                    # build/ and what the builds make are not in the tree.
                    if pattern.startswith("build/"):
                        continue
                    self.assertTrue(list(base.glob(pattern)), f"{path} named in {document.name}")

    def assert_says(self, document, text):
        self.assertTrue(text in prose(document), f"{document} should say: {text}")

    def test_constants_the_documents_give(self):
        cases = [
            ("docs/page.md", "stays at {} MiB",
             source_constant("web/CMakeLists.txt", r"-sINITIAL_MEMORY=(\d+)MB")),
            ("docs/page.md", "read in {} MiB slices",
             source_constant("web/file_store.js", r"kReadSlice = (\d+) << 20")),
            ("docs/reliability.md", "fuzzes for {} s",
             source_constant("scripts/test.sh", r"TSCA_FUZZ_SECONDS:-(\d+)")),
            ("docs/reliability.md", "waits {} s for a display",
             str(int(source_constant("shell/vcl/qt/display_posix.cpp",
                                     r"value > 0 \? value : (\d+);")) // 1000)),
            ("docs/desktop.md", "{} ms have passed",
             source_constant("shell/vcl/qt/native_qt.h", r"kActivationGraceMs = (\d+);")),
            ("docs/reliability.md", "`jcampconverter` {} from the npm registry",
             json.loads((SOURCE / "tests/jcamp/package.json").read_text())
             ["dependencies"]["jcampconverter"].lstrip("^~=")),
        ]
        for document, phrase, value in cases:
            with self.subTest(document=document, phrase=phrase):
                self.assert_says(document, phrase.format(value))

    def run_convert(self, folder, *arguments):
        result = subprocess.run([TSCA_CONVERT, *arguments], cwd=folder, capture_output=True,
                                check=True, timeout=300)
        return result.stdout

    def generate(self, folder, lines):
        path = pathlib.Path(folder) / f"generated-{lines}.dat"
        subprocess.run([sys.executable, str(GENERATOR), str(lines), str(path)], check=True,
                       timeout=600)
        return path

    @unittest.skipUnless(TSCA_CONVERT, "TSCA_CONVERT names no tsca-convert")
    @unittest.skipUnless(TSCA_CONVERT, "needs tsca-convert")
    def test_every_field_key_and_reason_the_program_writes_is_named(self):
        formats = (SOURCE / "docs" / "formats.md").read_text(encoding="utf-8")
        command_line = (SOURCE / "docs" / "command-line.md").read_text(encoding="utf-8")
        library = (SOURCE / "conversion" / "library" / "jcamp_library.cpp").read_text()
        fields = set(re.findall(r"##\$TSCA [A-Z ]+=", library))
        self.assertGreaterEqual(len(fields), 10)
        for field in fields:
            self.assertIn(f"`{field}", formats, field)
        reasons = set()
        for header in ("line_report.h", "input/inventory_table.h", "input/listing_source.h"):
            text = (SOURCE / "conversion" / header).read_text()
            reasons.update(re.findall(r'char k\w+Reason\[\] = "([^"]+)"', text))
            reasons.update(re.findall(r'ExportedLineReason k\w+\{\s*"([^"]+)"', text))
        self.assertGreaterEqual(len(reasons), 20)
        for reason in reasons:
            self.assertRegex(command_line, rf"\| [^\n]*`{re.escape(reason)}`[^\n]* \|", reason)
        # Every key --json gives, with a table and its formulas.
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            (folder / "t.csv").write_bytes(b"CASRN,ChemName\n50-00-0,F\n")
            (folder / "f.csv").write_bytes(b"CAS,MF\n50-00-0,CH2O\n")
            result = subprocess.run([TSCA_CONVERT, "--json", "--formulas", "f.csv", "t.csv"],
                                    cwd=folder, capture_output=True, check=True)
            keys = json.loads(result.stdout)
        json_table = command_line[command_line.index("## `--json`"):]
        json_table = json_table[:json_table.index("\n## ")]
        for key in keys:
            self.assertIn(f"`{key}`", json_table, key)

    @unittest.skipUnless(TSCA_CONVERT, "needs tsca-convert")
    def test_the_ascii_table_is_the_programs(self):
        formats = (SOURCE / "docs" / "formats.md").read_text(encoding="utf-8")
        table = re.findall(r"^\| `([^`])` \| `([^`]+)` \|$", formats, re.M)
        self.assertGreaterEqual(len(table), 50)
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            rows = "".join(f"50-00-0,\"{c}\"\n" for c, _ in table)
            (folder / "t.csv").write_bytes(("CASRN,ChemName\n" + rows).encode())
            subprocess.run([TSCA_CONVERT, "-q", "-o", "lib.hpj", "t.csv"], cwd=folder, check=True)
            names = re.findall(rb"##CAS NAME=(.*)\r\n", (folder / "lib.hpj").read_bytes())
        self.assertEqual([n.decode() for n in names], [ascii for _, ascii in table])

    def test_counts_of_the_sample(self):
        with tempfile.TemporaryDirectory() as folder:
            counts = json.loads(self.run_convert(folder, "--json", "-o", os.devnull, "-s",
                                                 os.devnull, str(SOURCE / "examples/tscainv.dat")))
        for label, key in (("Total exported: ", "exported"), ("Total polymers: ", "polymers"),
                           ("Total Complex: ", "complex"), ("Total unspecified MF: ", "unspecified"),
                           ("Total examined: ", "examined")):
            self.assert_says("docs/formats.md", f"{label}{counts[key]}")
        if not NODE:
            self.skipTest("no Node for the page's words")
        program = ("const logic = require(process.argv[1]);"
                   "console.log(logic.finishedText('tscainv.dat', JSON.parse(process.argv[2]),"
                   " Number(process.argv[3])))")
        size = (SOURCE / "examples/tscainv.dat").stat().st_size
        said = subprocess.run([NODE, "-e", program, str(SOURCE / "web/page_logic.js"),
                               json.dumps(counts), str(size)], capture_output=True, text=True,
                              check=True, timeout=60).stdout.strip()
        self.assert_says("docs/page.md", f'("{said}")')

    @unittest.skipUnless(TSCA_CONVERT, "TSCA_CONVERT names no tsca-convert")
    def test_counts_and_sizes_of_generated_listings(self):
        with tempfile.TemporaryDirectory() as folder:
            jcamp = json.loads(self.run_convert(folder, "--json", "--format", "jcamp", "-o",
                                                os.devnull, "-s", os.devnull,
                                                str(self.generate(folder, 3000))))
            self.assert_says("docs/command-line.md",
                             f"(`bench/generate_listing.py 3000`, {thousands(jcamp['exported'])}"
                             " spectra)")
            self.assert_says("docs/command-line.md", f"read all {thousands(jcamp['exported'])}")

            counts = json.loads(self.run_convert(folder, "--json", "-o", os.devnull, "-s",
                                                 os.devnull, str(self.generate(folder, 50000))))
            self.assert_says("docs/performance.md",
                             f"of the same {thousands(counts['exported'])} substances")

            listing = self.generate(folder, 87000)
            self.run_convert(folder, "-q", "-o", "lib.hpj", str(listing))
            self.assert_says("docs/performance.md",
                             f"87,000 lines ({megabytes(listing.stat().st_size)} in, "
                             f"{megabytes((pathlib.Path(folder) / 'lib.hpj').stat().st_size)} out)")

            listing = self.generate(folder, 200000)
            self.run_convert(folder, "-q", "-o", "lib.hpj", "--report", "r.tsv", str(listing))
            outputs = sum((pathlib.Path(folder) / name).stat().st_size
                          for name in ("lib.hpj", "r.tsv"))
            self.assert_says("docs/performance.md", f"200,000-line listing ({outputs / 2**20:.0f} "
                             "MiB of outputs a run)")


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
