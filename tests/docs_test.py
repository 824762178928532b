"""The documents cannot drift from the code: every path of the tree that
the README, CONTRIBUTING and docs/ put in backticks or link to exists, and
every count and size they give is what the command they name produces, or
the constant of the code it describes. Timings are measurements of a named
command on a named machine, and are not checked."""

import fcntl
import json
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

import support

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
        result = subprocess.run(support.own_devices([TSCA_CONVERT, *arguments]), cwd=folder,
                                capture_output=True, check=True, timeout=300)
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

    def test_the_suite_table_names_every_test_the_build_adds(self):
        # Every ctest name the CMake files give, with its script, in
        # CONTRIBUTING's table of suites.
        contributing = (SOURCE / "CONTRIBUTING.md").read_text()
        table = [line for line in contributing.splitlines() if line.startswith("| `")]
        added = []
        for cmake in ("tests/CMakeLists.txt", "tests/windows.cmake", "shell/qt.cmake",
                      "fuzz/CMakeLists.txt"):
            text = (SOURCE / cmake).read_text()
            added += re.findall(r"tsca_add_process_test\((\w+) (\w+\.py)", text)
            # A name made in a loop stands for each of the loop's values.
            for name in re.findall(r"add_test\(NAME ([\w${}]+)", text):
                loop = re.search(r"foreach\((\w+) ([\w ]+)\)", text)
                if name.startswith("${name}"):
                    continue  # tsca_add_process_test's own, read above
                if loop and "${" + loop.group(1) + "}" in name:
                    added += [(name.replace("${" + loop.group(1) + "}", value), None)
                              for value in loop.group(2).split()]
                else:
                    added.append((name, None))
        self.assertGreaterEqual(len(added), 14)
        for name, script in added:
            rows = [row for row in table if f"`{name}`" in row]
            self.assertTrue(rows, f"{name} is missing from CONTRIBUTING's table of suites")
            if script:
                self.assertIn(f"`tests/{script}`", rows[0], name)

    @unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja"), "needs cmake and ninja")
    def test_configuring_needs_what_contributing_says(self):
        # Each dependency CONTRIBUTING names hidden in turn, configure fails;
        # with Qt hidden and the desktop program off, it goes ahead.
        says = prose("CONTRIBUTING.md")
        self.assertIn("Configuring needs only a compiler, CMake, zlib, Python and GoogleTest (add "
                      "`-DTSCA_DESKTOP=OFF` where Qt is absent)", says)
        cases = [("ZLIB", [], False), ("Python3", [], False), ("GTest", [], False),
                 ("Qt6", [], False), ("Qt6", ["-DTSCA_DESKTOP=OFF"], True)]
        for package, options, configures in cases:
            with self.subTest(hidden=package, options=options), \
                    tempfile.TemporaryDirectory() as build:
                result = subprocess.run(
                    ["cmake", "-S", str(SOURCE), "-B", build, "-G", "Ninja", "-Wno-dev",
                     f"-DCMAKE_DISABLE_FIND_PACKAGE_{package}=ON", *options],
                    capture_output=True, timeout=300)
                self.assertEqual(result.returncode == 0, configures, result.stderr[-2000:])

    @unittest.skipUnless(TSCA_CONVERT, "TSCA_CONVERT names no tsca-convert")
    def test_the_reliability_table_is_what_the_program_says(self):
        document = (SOURCE / "docs" / "reliability.md").read_text(encoding="utf-8")
        rows = {}
        for line in document.split("\n| fault | how it is made | message |")[1].splitlines()[2:]:
            if not line.startswith("|"):
                break
            _, how, message = line[2:-2].split(" | ")
            rows[how] = message

        def said(message):
            """What the row says the program prints: its first words in
            backticks, else its words up to a semicolon or comma."""
            quoted = re.findall(r"`([^`]+)`", message)
            return quoted[0] if quoted else re.split(r"[;,]", message)[0].strip()

        def made(how):
            """Makes the fault of the row `how` in a fresh folder with the
            sample listing, and gives what tsca-convert said on standard
            error; None for a row made by another suite."""
            folder = pathlib.Path(tempfile.mkdtemp(prefix="tsca-reliability-"))
            self.addCleanup(shutil.rmtree, folder, True)
            (folder / "tscainv.dat").write_bytes(support.SAMPLE.read_bytes())
            arguments, held, stdout, limit = [], None, subprocess.DEVNULL, None
            if how.startswith("a folder named `tsca.hpj`"):
                (folder / "tsca.hpj").mkdir()
            elif how.startswith("a folder named `tsca.txt`"):
                (folder / "tsca.txt").mkdir()
            elif how.startswith("`--report /nonexistent/x`"):
                arguments = ["--report", "/nonexistent/x"]
            elif how.startswith("a descriptor limit of 4"):
                limit = 4
            elif how.startswith("`tsca-convert tscainv.dat/`"):
                arguments = ["tscainv.dat/"]
            elif how.startswith("the listing a link to `/proc/self/mem`"):
                (folder / "tscainv.dat").unlink()
                (folder / "tscainv.dat").symlink_to("/proc/self/mem")
            elif how.startswith("missing"):
                (folder / "tscainv.dat").unlink()
            elif how.startswith("`mkfifo tsca.hpj`"):
                os.mkfifo(folder / "tsca.hpj")
            elif how.startswith("`-o -`, the printed summary"):
                arguments, stdout = ["-o", "-"], open("/dev/full", "wb")
            elif how.startswith("a viewer holding a shared lock"):
                (folder / "tsca.hpj").write_bytes(b"")
                held = open(folder / "tsca.hpj", "rb")
                fcntl.flock(held, fcntl.LOCK_SH)
            else:
                return None
            try:
                result = subprocess.run(
                    support.own_devices([TSCA_CONVERT, "-q", *arguments]), cwd=folder,
                    stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE, timeout=60,
                    preexec_fn=(lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
                    if limit else None)
            finally:
                for opened in (stdout, held):
                    if opened not in (None, subprocess.DEVNULL):
                        opened.close()
            return result.stderr.decode()

        # The rows another suite makes, by its test.
        elsewhere = {
            "no read permission": "tests/faults_test.py::test_failures",
            "a read-only `tsca.hpj`": "tests/faults_test.py::test_failures",
            "the library or the summary a link to `/dev/full`": "tests/faults_test.py::test_failures",
            "`tsca-convert - -o - >&-`": "tests/cli_test.py::test_closed_standard_output",
            "`-o /dev/stdout >&-`": "tests/streams_test.py::test_closed_standard_streams_by_any_name",
            "two runs into the same": "tests/streams_test.py::test_two_runs_into_the_same_outputs",
            "another shell's `> out.hpj`":
                "tests/streams_test.py::test_standard_output_another_program_touched_is_not_vouched_for",
            "another program writes into `out.hpj`":
                "tests/streams_test.py::test_standard_output_another_program_touched_is_not_vouched_for",
            "one 120 MB line": "tests/faults_test.py::test_out_of_memory",
            "`mkfifo tscainv.dat`":
                "tests/streams_test.py::test_a_named_pipe_no_program_writes_yet_is_waited_for_and_said",
            "its first read fails": "tests/faults_test.py::test_failures",
            "another program cuts, grows or writes anew":
                "conversion/fault_injection_test.cpp::AListingThatChangesDuringTheRunFailsIt",
            "a 100 MB row of commas":
                "tests/table_test.py::test_memory_is_bounded_by_the_work_not_by_a_row",
            "a listing in a ZIP with a line of 1 GiB":
                "tests/zip_test.py::test_a_listing_line_inside_a_zip_is_bounded",
        }
        self.assertGreaterEqual(len(rows), 20)
        for how, message in rows.items():
            with self.subTest(how=how):
                stderr = made(how)
                if stderr is not None:
                    self.assertIn(said(message), stderr)
                    continue
                test = next((test for start, test in elsewhere.items() if how.startswith(start)),
                            None)
                self.assertIsNotNone(test, "no test makes this fault")
                file, name = test.split("::")
                self.assertIn(name, (SOURCE / file).read_text(), test)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
