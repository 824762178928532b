"""Process-level tests of tsca-convert: statuses, streams, options, errors."""

import datetime
import json
import os
import signal
import subprocess
import sys
import unittest

import support

BINARY = os.environ["TSCA_CONVERT"]
SUMMARY_LINES = support.summary_without_date(support.GOLDEN_SUMMARY)


class CliTest(support.ScratchTest):
    def convert(self, *arguments, **options):
        return self.run_in_folder([BINARY, *arguments], **options)

    def test_no_arguments_is_the_desktop_run(self):
        self.put_sample()
        result = self.convert()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        summary = self.path("tsca.txt").read_bytes()
        self.assertEqual(support.summary_without_date(summary), SUMMARY_LINES)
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
        cases = [
            (["--help"], 0, b"Usage: tsca-convert"),
            (["--version"], 0, b"tsca-convert 1."),
            (["--bogus"], 2, b""),
            (["a.dat", "b.dat"], 2, b""),
            (["-o", "-", "-s", "-"], 2, b""),
            (["-o"], 2, b""),
        ]
        for arguments, status, stdout_start in cases:
            with self.subTest(arguments=arguments):
                result = self.convert(*arguments)
                self.assertEqual(result.returncode, status)
                self.assertTrue(result.stdout.startswith(stdout_start), result.stdout)
                if status == 2:
                    # getopt's own messages too name the program, not its path.
                    self.assertTrue(result.stderr.startswith(b"tsca-convert: "), result.stderr)
                    self.assertIn(b"Try 'tsca-convert --help'", result.stderr)
        self.assertEqual(list(self.folder.iterdir()), [])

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
            ["line", "reason", "registry number", "name"],
            ["1", "polymer", "1 ", "Poly "],
            ["2", "unspecified", "2 ", "Wax "],
            ["3", "no formula", "3 ", "No end label "],
            ["4", "empty name", "4 ", ""],
            ["5", "empty registry number", "", "Methane "],
            ["6", "bytes dropped", "6 ", "Caf "],
            ["8", "empty name,bytes dropped", "8 ", ""],
        ]
        for arguments, where in ((["--report", "lines.tsv"], "file"), (["--report", "-"], "stdout")):
            with self.subTest(where=where):
                result = self.convert(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                text = (self.path("lines.tsv").read_bytes() if where == "file" else result.stdout)
                self.assertEqual([row.split("\t") for row in text.decode().splitlines()], expected)
        # The library is the same with and without the report.
        library = self.path("tsca.hpj").read_bytes()
        self.assertEqual(self.convert("-q").returncode, 0)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), library)
        self.assertEqual(self.convert("-o", "-", "--report", "-").returncode, 2)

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
            "not_exported_no_formula": 5, "date": figures["date"], "listing": "tscainv.dat",
            "library": "tsca.hpj", "summary": "run.txt", "report": None})
        self.assertIn(datetime.date.fromisoformat(figures["date"]), (before, after))
        # The summary file keeps its six lines.
        self.assertEqual(support.summary_without_date(self.path("run.txt").read_bytes()),
                         SUMMARY_LINES)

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
                        result = subprocess.run([BINARY, *arguments], cwd=self.folder,
                                                stdin=source, capture_output=True, timeout=60)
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
