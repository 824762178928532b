"""Process-level tests of tsca-convert: statuses, streams, options, errors."""

import collections
import csv
import datetime
import io
import re
import json
import os
import signal
import subprocess
import sys
import unittest

import support

BINARY = os.environ["TSCA_CONVERT"]
COMPLETION = support.SOURCE / "packaging" / "tsca-convert.bash-completion"
MANUAL = support.SOURCE / "packaging" / "tsca-convert.1"
SUMMARY_LINES = support.summary_without_date(support.GOLDEN_SUMMARY)


# The report's reasons on exported lines and their --json names.
REASON_KEYS = {
    "empty name": "empty_name", "empty registry number": "empty_registry_number",
    "empty formula": "empty_formula", "bytes dropped": "bytes_dropped",
    "written as ASCII": "written_as_ascii",
    "$$ in a field": "comment_mark", "formula cut": "formula_cut",
    "formulas disagree": "formulas_disagree",
    "formula not understood": "formula_not_understood",
    "no molecular weight": "no_molecular_weight",
    "no standard atomic weight": "no_standard_atomic_weight",
    "charge of the metal unknown": "charge_of_the_metal_unknown",
    "non-integral count": "non_integral_count",
    "not in Hill order": "not_in_hill_order",
    "registry number check digit": "registry_number_check_digit",
    "registry number rebuilt": "registry_number_rebuilt",
}


class CliTest(support.ScratchTest):
    def convert(self, *arguments, **options):
        return self.run_in_folder(support.own_devices([BINARY, *arguments]), **options)

    def test_no_arguments_is_the_desktop_run(self):
        self.put_sample()
        result = self.convert()
        summary = self.assert_sample_converted(result)
        self.assertEqual(result.stdout, summary.replace(b"\r\n", b"\n"))
        self.assertEqual(result.stderr, b"")

    def test_missing_listing_touches_nothing(self):
        self.path("tsca.hpj").write_bytes(b"old")
        result = self.convert()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"tsca-convert: tscainv.dat: File not found\n")
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["tsca.hpj"])
        self.assertEqual(self.path("tsca.hpj").read_bytes(), b"old")

    def test_usage(self):
        for arguments, stdout_start in ((["--help"], b"Usage: tsca-convert"),
                                        (["--version"], b"tsca-convert (tsca) 1.0.0\n")):
            result = self.convert(*arguments)
            self.assertEqual(result.returncode, 0)
            self.assertTrue(result.stdout.startswith(stdout_start), result.stdout)
        self.assertIn(b"Reporting problems", self.convert("--help").stdout)

        # Each usage error names what is wrong in getopt's words.
        cases = [
            (["--bogus"], "unrecognized option '--bogus'"),
            (["--bogus=1"], "unrecognized option '--bogus'"),
            (["--json", "-xq"], "invalid option -- 'x'"),
            (["--library=a", "-qx"], "invalid option -- 'x'"),
            (["--json=yes"], "option '--json' doesn't allow an argument"),
            (["--help=x"], "option '--help' doesn't allow an argument"),
            (["-o"], "option requires an argument -- 'o'"),
            (["-qs"], "option requires an argument -- 's'"),
            (["--library"], "option '--library' requires an argument"),
            (["--format", "x"], "unknown format 'x'"),
            (["--end-records", "--format", "jcamp"],
             "option '--end-records' is for --format hpj only"),
            (["a.dat", "b.dat"], "too many listings"),
            (["-o", "-", "-s", "-"],
             "only one of the library, the summary and the report can go to standard output"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = self.convert(*arguments)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr.decode(),
                                 f"tsca-convert: {message}\n"
                                 "Try 'tsca-convert --help' for more information.\n")
        self.assertEqual(list(self.folder.iterdir()), [])

    def complete(self, *words):
        """What the packaged bash completion offers for the last of `words`."""
        script = (f'source "{COMPLETION}"; COMP_WORDS=(tsca-convert "$@"); '
                  'COMP_CWORD=$(($# )); _tsca_convert; printf "%s\\n" "${COMPREPLY[@]}"')
        result = subprocess.run(["bash", "-c", script, "complete", *words], cwd=self.folder,
                                capture_output=True, text=True, check=True)
        return sorted(filter(None, result.stdout.split("\n")))

    def test_completion_follows_the_help(self):
        usage = self.convert("--help").stdout.decode()
        options = set(re.findall(r"^\s+(?:(-\w), )?(--[\w-]+)", usage, re.MULTILINE))
        offered = {o for pair in options for o in pair if o}
        self.assertEqual(set(self.complete("-")), offered)
        self.assertEqual(self.complete("--fo"), ["--format", "--formulas"])
        # The formats --help names, and nothing else.
        formats = set(re.findall(r"\b(hpj|jcamp)\b", usage))
        self.assertEqual(set(self.complete("--format", "")), formats)
        self.assertEqual(self.complete("--format", "j"), ["jcamp"])
        self.path("-x.dat").write_bytes(b"")
        self.path("lib.hpj").write_bytes(b"")
        self.assertEqual(self.complete("-o", "li"), ["lib.hpj"])
        # Past "--" only file names, even those that look like options.
        self.assertEqual(self.complete("--", "-"), ["-x.dat"])

    def manual_sections(self):
        """The manual page's sections as plain text, roff's escapes and
        fonts taken out and each section's lines joined."""
        text = MANUAL.read_text()
        for escape, plain in ((r"\-", "-"), (r"\(lq", '"'), (r"\(rq", '"'), (r"\ ", " ")):
            text = text.replace(escape, plain)
        text = re.sub(r"\\f[BIPR]", "", text)
        sections, name = {}, None
        for line in text.splitlines():
            heading = re.match(r"\.SH (.*)", line)
            if heading:
                name = heading[1]
                sections[name] = ""
                continue
            # A macro's arguments are text; quotes only group them.
            macro = re.match(r"\.[A-Z]{1,2}\b ?(.*)", line)
            if macro:
                line = macro[1].replace('" "', " ").replace('"', "")
                if not macro[1].startswith('"'):
                    line = re.sub(r'"([^"]*)"', r"\1", macro[1])
            if name:
                sections[name] += " " + line
        return {key: re.sub(r"\s+", " ", value) for key, value in sections.items()}

    def test_manual_follows_the_help_the_report_and_json(self):
        sections = self.manual_sections()
        usage = self.convert("--help").stdout.decode()
        helped = set(re.findall(r"--[\w-]+", usage))
        self.assertEqual(set(re.findall(r"--[\w-]+", sections["OPTIONS"])), helped)
        # The report's header, as the program writes it, and every reason.
        self.put_sample()
        header = self.convert("-q", "--report", "-", "-o", os.devnull).stdout.split(b"\n")[0]
        columns = ", ".join(f'"{c}"' for c in header.decode().split("\t"))
        self.assertIn(f"header row ({columns})", sections["OPTIONS"])
        for reason in ["polymer", "unspecified", "no formula", *REASON_KEYS]:
            self.assertIn(f'"{reason}"', sections["OPTIONS"])
        # Every key --json gives.
        keys = json.loads(self.convert("--json").stdout)
        for key in keys:
            self.assertIn(f'"{key}"', sections["OPTIONS"])

    def test_standard_streams(self):
        listing = support.SAMPLE.read_bytes()
        result = self.convert("-", "-o", "-", "-s", "run.txt", stdin=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("run.txt").read_bytes()),
                         SUMMARY_LINES)

        result = self.convert("-", "-o", "lib.jdx", "--summary=-", stdin=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(support.summary_without_date(result.stdout), SUMMARY_LINES)
        self.assertEqual(self.path("lib.jdx").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertFalse(self.path("tsca.hpj").exists())

    def test_quiet_and_end_records(self):
        self.put_sample("in.dat")
        result = self.convert("-q", "--end-records", "in.dat", "--library", "out.jdx")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        library = self.path("out.jdx").read_bytes()
        entries = support.GOLDEN_LIBRARY.split(b"##TITLE=")[1:]
        self.assertEqual(library, b"".join(b"##TITLE=" + e + b"##END=\r\n" for e in entries))

    def test_report_of_lines_not_exported(self):
        listing = (b"RN: 1 IN: Poly SN: MF: (C2H4)n UV:\n"
                   b"RN: 2 IN: Wax SN: MF: Unspecified UV:\n"
                   b"RN: 3 IN: No end label SN: MF: CH4\n"
                   b"RN: 4 IN: SN: MF: CH4 UV:\n"
                   b"IN: Methane SN: MF: CH4 UV:\n"
                   b"RN: 6 IN: Caf\xc3\xa9 SN: MF: C UV:\r\n"
                   b"RN: 7 IN: Clean SN: MF: C UV:\r\n"
                   b"RN: 8 IN: SN: MF: C\tUV:\n")
        self.path("tscainv.dat").write_bytes(listing)
        expected = [
            ["line", "reason", "registry_number", "name", "formula"],
            ["1", "polymer", "1", "Poly", "(C2H4)n"],
            ["2", "unspecified", "2", "Wax", "Unspecified"],
            ["3", "no formula", "3", "No end label", ""],
            ["4", "empty name", "4", "", "CH4"],
            ["5", "empty registry number", "", "Methane", "CH4"],
            ["6", "bytes dropped", "6", "Caf", "C"],
            ["8", "empty name,bytes dropped", "8", "", "C"],
        ]
        for arguments, where in ((["--report", "lines.tsv"], "file"), (["--report", "-"], "stdout")):
            with self.subTest(where=where):
                result = self.convert(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                text = (self.path("lines.tsv").read_bytes() if where == "file" else result.stdout)
                # As a script reads it: tab-separated, no quoting.
                rows = list(csv.reader(io.StringIO(text.decode()), delimiter="\t",
                                       quoting=csv.QUOTE_NONE))
                self.assertEqual(rows, expected)
        # The library is the same with and without the report.
        library = self.path("tsca.hpj").read_bytes()
        self.assertEqual(self.convert("-q").returncode, 0)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), library)
        self.assertEqual(self.convert("-o", "-", "--report", "-").returncode, 2)

    def test_report_reasons_for_a_curator(self):
        # Each line with the reasons it is reported for, with hpj and with
        # jcamp, which alone writes masses and so alone can lack them.
        cases = [
            (b"RN: 7758-99-8 IN: Copper sulfate SN: MF: CuO4S.5H2O UV:", "formula cut", None),
            (b"RN: 127-09-3 IN: Sodium acetate SN: MF: C2H4O2.Na UV:", "formula cut", None),
            (b"RN: 127-09-3 IN: Sodium salt SN: MF: C2H4O2.xNa UV:", "formula cut",
             "formula cut,no molecular weight"),
            (b"RN: 10294-64-1 IN: Pertechnetate SN: MF: O4Tc.K UV:", "formula cut",
             "formula cut,no standard atomic weight"),
            (b"RN: 6532-48-5 IN: Labelled methane SN: MF: 13CH4 UV:",
             "formula not understood", None),
            (b"RN: 7758-99-8 IN: Copper sulfate SN: MF: CuSO4\xc2\xb75H2O UV:",
             "bytes dropped,formula not understood", None),
            (b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV:", None, None),
            (b"RN: 50-00-1 IN: Wrong check digit SN: MF: CH2O UV:",
             "registry number check digit", None),
            (b"RN: 12345 IN: No CAS form SN: MF: CH2O UV:", None, None),
            (b"RN: 9999-99-1 IN: Unknown element SN: MF: C2Xx UV:",
             "formula not understood,registry number check digit", None),
            (b"RN: 64-17-5 IN: Brackets SN: MF: C2H5(OH) UV:", "formula not understood", None),
            (b"RN: 7732-18-5 IN: SN: MF: . UV:",
             "empty name,empty formula,formula cut,formula not understood", None),
        ]
        self.path("tscainv.dat").write_bytes(b"\n".join(line for line, _, _ in cases) + b"\n")
        for form in ("hpj", "jcamp"):
            with self.subTest(format=form):
                result = self.convert("-q", "--format", form, "-o", os.devnull,
                                      "--report", "-")
                self.assertEqual(result.returncode, 0, result.stderr)
                rows = {int(row.split("\t")[0]): row.split("\t")[1]
                        for row in result.stdout.decode().splitlines()[1:]}
                expected = {number: (jcamp if form == "jcamp" and jcamp else hpj)
                            for number, (_, hpj, jcamp) in enumerate(cases, start=1)
                            if hpj or jcamp}
                self.assertEqual(rows, expected)
                # --json counts each reason as often as the report names it.
                counts = json.loads(self.convert("--json", "--format", form, "-o", os.devnull)
                                    .stdout)
                named = collections.Counter(reason for reasons in rows.values()
                                            for reason in reasons.split(","))
                self.assertEqual({key: counts[key] for key in REASON_KEYS.values()},
                                 {key: named[reason] for reason, key in REASON_KEYS.items()})
                jcamp = form == "jcamp"
                self.assertEqual((counts["formula_cut"], counts["formula_not_understood"],
                                  counts["no_molecular_weight"],
                                  counts["no_standard_atomic_weight"],
                                  counts["registry_number_check_digit"]),
                                 (5, 5, 1 if jcamp else 0, 1 if jcamp else 0, 2))

    def test_jcamp_masses_have_their_digits(self):
        # Three decimals for the weight, five for the exact mass, whatever
        # reader or reference is at hand.
        self.path("tscainv.dat").write_bytes(
            b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV:\n"
            b"RN: 58-08-2 IN: Caffeine SN: MF: C8H10N4O2 UV:\n")
        result = self.convert("-q", "--format", "jcamp", "-o", "-")
        self.assertEqual(result.returncode, 0, result.stderr)
        masses = re.findall(rb"##MW=(.*)\r\n##\$EXACT MASS=(.*)\r\n##\$NOMINAL MASS=(.*)\r\n",
                            result.stdout)
        self.assertEqual(masses, [(b"30.026", b"30.01056", b"30"),
                                  (b"194.194", b"194.08038", b"194")])

    def test_report_finds_every_cut_formula_and_wrong_check_digit(self):
        # On a generated listing, against the lines read here: the report
        # names each exported line whose formula holds a "." and each CAS
        # number whose check digit is wrong, and no other.
        subprocess.run([sys.executable, str(support.SOURCE / "bench" / "generate_listing.py"),
                        "20000", str(self.path("tscainv.dat"))], check=True)
        cut, wrong = set(), set()
        for number, line in enumerate(self.path("tscainv.dat").read_bytes().split(b"\r\n")[:-1],
                                      start=1):
            fields = re.match(rb"RN: (\S+) IN: .* SN: .* MF: (\S+) UV:", line)
            formula = fields[2].decode()
            if formula.startswith("(") or formula == "Unspecified":
                continue
            if "." in formula:
                cut.add(number)
            digits = fields[1].decode().replace("-", "")
            check = sum(weight * int(digit)
                        for weight, digit in enumerate(reversed(digits[:-1]), start=1))
            if check % 10 != int(digits[-1]):
                wrong.add(number)
        result = self.convert("-q", "--report", "-", "-o", os.devnull)
        self.assertEqual(result.returncode, 0, result.stderr)
        named = collections.defaultdict(set)
        for row in result.stdout.decode("latin-1").splitlines()[1:]:
            number, reasons = row.split("\t")[:2]
            for reason in reasons.split(","):
                named[reason].add(int(number))
        self.assertEqual(named["formula cut"], cut)
        self.assertEqual(named["registry number check digit"], wrong)
        self.assertGreater(len(wrong), 10)

    def test_json_summary(self):
        self.put_sample()
        # Read before and after, so that a run across midnight passes.
        before = datetime.date.today()
        result = self.convert("--json", "--summary", "run.txt")
        after = datetime.date.today()
        self.assertEqual(result.returncode, 0, result.stderr)
        figures = json.loads(result.stdout)
        self.assertEqual(figures, {
            "exported": 26, "polymers": 5, "complex": 4, "unspecified": 4, "examined": 40,
            "not_exported_no_formula": 5, "not_exported_no_registry_number": 0,
            "not_exported_malformed": 0, "labelled": 38, "active": 0, "inactive": 0,
            "uvcb": 0, "formulas_unmatched": 0, "formulas_conflicting": 0, "empty_name": 1,
            "empty_registry_number": 0, "empty_formula": 0, "bytes_dropped": 2,
            "written_as_ascii": 0, "comment_mark": 0, "formula_cut": 4,
            "formulas_disagree": 0, "formula_not_understood": 0,
            "no_molecular_weight": 0, "no_standard_atomic_weight": 0,
            "charge_of_the_metal_unknown": 0, "non_integral_count": 0, "not_in_hill_order": 0,
            "registry_number_check_digit": 0, "registry_number_rebuilt": 0,
            "edition": None, "date": figures["date"], "listing": "tscainv.dat",
            "library": "tsca.hpj", "summary": "run.txt", "report": None})
        self.assertIn(datetime.date.fromisoformat(figures["date"]), (before, after))
        # The summary file keeps its six lines.
        self.assertEqual(support.summary_without_date(self.path("run.txt").read_bytes()),
                         SUMMARY_LINES)

    def test_a_file_that_is_no_listing_is_warned_of(self):
        # The outputs are written and the status is success, as for any
        # listing: the warning only says that no line had a label.
        warning = ("tsca-convert: No line of {} looked like a listing (RN: ... IN: ... MF: ...),"
                   " nor was it an inventory table (CSV with the columns CASRN and ChemName):"
                   " is it the right file?\n")
        png = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(range(256)) * 4
        cases = [
            ("picture.png", png, ["picture.png"], "picture.png"),
            ("empty.dat", b"", ["-q", "empty.dat"], "empty.dat"),
            ("piped.dat", png, ["-q", "-"], "standard input"),
            ("one label.dat", b"nothing here\nMF: CH4\n", ["one label.dat"], None),
        ]
        for file, content, arguments, named in cases:
            with self.subTest(file=file):
                self.path(file).write_bytes(content)
                result = self.convert(*arguments, stdin=content)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.decode(), warning.format(named) if named else "")
                self.assertTrue(self.path("tsca.hpj").exists())
                self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes())
                                 .count(b"\r\n"), 6)

    def test_standard_output_that_fails(self):
        self.put_sample()
        # Each way of writing to standard output, on a full device.
        for arguments in (["-o", "-"], ["--help"], ["--version"], []):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                result = subprocess.run([BINARY, *arguments], cwd=self.folder,
                                        stdout=full, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, b"tsca-convert: standard output: I/O error 28\n"))
        # A closed pipe, where SIGPIPE is ignored (else it ends the program).
        read_end, write_end = os.pipe()
        os.close(read_end)
        result = subprocess.run(
            [BINARY, "-o", "-"], cwd=self.folder, stdout=write_end, stderr=subprocess.PIPE,
            timeout=60, preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        os.close(write_end)
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"tsca-convert: standard output: I/O error 32\n"))

    def test_outputs_that_are_the_listing_or_each_other(self):
        listing = support.SAMPLE.read_bytes()
        from_file, from_pipe = "file", "pipe"
        cases = [
            (["-o", "tscainv.dat"], None, "tscainv.dat: is the listing tscainv.dat itself"),
            (["-s", "./tscainv.dat"], None, "./tscainv.dat: is the listing tscainv.dat itself"),
            (["-o", "out", "-s", "out"], None, "out: is the library out itself"),
            (["-o", "/dev/stdin"], from_file, "/dev/stdin: is the listing tscainv.dat itself"),
            (["-", "-o", "tscainv.dat"], from_file,
             "tscainv.dat: is the listing standard input itself"),
            (["-", "-o", "/proc/self/fd/0"], from_pipe,
             "/proc/self/fd/0: is the listing standard input itself"),
            (["-o", "-", "-s", "/dev/stdout"], None,
             "/dev/stdout: is the library standard output itself"),
        ]
        for arguments, stdin, message in cases:
            with self.subTest(arguments=arguments):
                self.new_folder()
                self.put_sample()
                if stdin == from_file:
                    with open(self.path("tscainv.dat"), "rb") as source:
                        result = subprocess.run(support.own_devices([BINARY, *arguments]),
                                                cwd=self.folder, stdin=source,
                                                capture_output=True, timeout=60)
                else:
                    result = self.convert(*arguments, stdin=listing)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, f"tsca-convert: {message}\n"))
                self.assertEqual(result.stdout, b"")
                self.assertEqual([p.name for p in self.folder.iterdir()], ["tscainv.dat"])
                self.assertEqual(self.path("tscainv.dat").read_bytes(), listing)

        # A character device may be every output at once.
        result = self.convert("-o", "/dev/null", "-s", "/dev/null")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_closed_standard_output(self):
        self.put_sample()
        # The library for a closed standard output fails before anything is
        # made, and no file takes the stream's place.
        result = self.run_in_folder(
            ["sh", "-c", 'exec "$0" - -o - <tscainv.dat >&-', BINARY])
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"tsca-convert: standard output: I/O error 9\n"))
        self.assertEqual([p.name for p in self.folder.iterdir()], ["tscainv.dat"])
        # With every standard stream closed, the files get what is theirs and
        # only the summary's printing fails.
        result = self.run_in_folder(["sh", "-c", 'exec "$0" <&- >&- 2>&-', BINARY])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         SUMMARY_LINES)

    def test_path_through_a_file_is_an_invalid_filename(self):
        self.put_sample()
        result = self.convert("tscainv.dat/")
        self.assertEqual((result.returncode, result.stderr),
                         (1, b"tsca-convert: tscainv.dat/: Invalid filename\n"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
