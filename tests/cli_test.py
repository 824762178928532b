"""Process-level tests of tsca-convert: statuses, streams, options, errors."""

import os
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

    def test_standard_output_full(self):
        self.put_sample()
        with open("/dev/full", "wb") as full:
            result = subprocess.run([BINARY, "-o", "-"], cwd=self.folder,
                                    stdout=full, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"tsca-convert: standard output: I/O error 28\n")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
