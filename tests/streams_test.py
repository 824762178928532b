"""tsca-convert against streams it did not open: standard output appended to
or already written, by "-" and by any other name, closed; outputs held by
another run; runs stopped before converting; the dates the locale prints."""

import fcntl
import json
import os
import pathlib
import subprocess
import sys
import time
import unittest

import support

BINARY = os.environ["TSCA_CONVERT"]
GENERATOR = support.SOURCE / "bench" / "generate_listing.py"
HEADER = b"what the file held before\n"


class StreamsTest(support.ScratchTest):
    def convert(self, *arguments, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                pass_fds=(), preexec_fn=None):
        return subprocess.run(support.own_devices([BINARY, *arguments]), cwd=self.folder, stdin=stdin,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=60,
                              pass_fds=pass_fds, preexec_fn=preexec_fn)

    def reference(self, *arguments):
        """What the same run writes into files of its own, read back."""
        folder = self.folder
        self.new_folder()
        self.put_sample()
        result = self.convert(*arguments, "-q", "-o", "ref.lib", "--report", "ref.tsv")
        self.assertEqual(result.returncode, 0, result.stderr)
        outputs = {"library": self.path("ref.lib").read_bytes(),
                   "summary": self.path("tsca.txt").read_bytes(),
                   "report": self.path("ref.tsv").read_bytes()}
        self.folder = folder
        return outputs

    def test_standard_output_is_appended_to_where_it_stands(self):
        hpj = self.reference()
        jcamp_pipe = subprocess.run(support.own_devices([BINARY, "--format", "jcamp", "-o", "-",
                                                         "-s", os.devnull, str(support.SAMPLE)]),
                                    capture_output=True, timeout=60, check=True).stdout
        cases = [
            ("library", ["-o", "-"], hpj["library"]),
            ("summary", ["-s", "-"], None),
            ("report", ["--report", "-", "-q"], hpj["report"]),
            ("jcamp", ["--format", "jcamp", "-o", "-"], None),
        ]
        for name, arguments, expected in cases:
            for how in ("append", "offset"):
                with self.subTest(output=name, how=how):
                    self.new_folder()
                    self.put_sample()
                    target = self.path("out")
                    target.write_bytes(HEADER)
                    mode = "ab" if how == "append" else "r+b"
                    with open(target, mode) as out:
                        out.seek(len(HEADER))
                        result = self.convert(*arguments, stdout=out)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    written = target.read_bytes()
                    self.assertTrue(written.startswith(HEADER), written[:80])
                    self.assertNotIn(b"\0", written)
                    body = written[len(HEADER):]
                    if name == "summary":
                        self.assertEqual(support.summary_without_date(body),
                                         support.summary_without_date(support.GOLDEN_SUMMARY))
                    elif name == "jcamp":
                        # No count can be written into a stream that is not ours:
                        # the blocks stand concatenated, as on a pipe.
                        self.assertFalse(body.startswith(b"##TITLE=TSCA inventory library"))
                        self.assertNotIn(b"##BLOCKS=", body)
                        self.assertEqual(body, jcamp_pipe)
                    else:
                        self.assertEqual(body, expected)

    def test_standard_output_by_any_name(self):
        reference = self.reference()
        for name in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"):
            for option, role in (("-o", "library"), ("-s", "summary"), ("--report", "report")):
                with self.subTest(name=name, option=option):
                    self.new_folder()
                    self.put_sample()
                    with open(self.path("out"), "wb") as out:
                        result = self.convert(option, name, stdout=out)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    written = self.path("out").read_bytes()
                    # Standard output holds that output alone: no summary printed over it.
                    if role == "summary":
                        self.assertEqual(support.summary_without_date(written),
                                         support.summary_without_date(support.GOLDEN_SUMMARY))
                    else:
                        self.assertEqual(written, reference[role])

        # Two outputs that are both standard output are refused before
        # anything is written: by identity with status 1, by name with 2.
        for arguments, status in ((["-o", "/dev/stdout", "-s", "-"], 1),
                                  (["-o", "-", "--report", "/dev/fd/1"], 1),
                                  (["-o", "-", "-s", "-"], 2)):
            with self.subTest(arguments=arguments):
                self.new_folder()
                self.put_sample()
                with open(self.path("out"), "wb") as out:
                    result = self.convert(*arguments, stdout=out)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(self.path("out").read_bytes(), b"")
                self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                                 ["out", "tscainv.dat"])

    def test_closed_standard_streams_by_any_name(self):
        def close(fd):
            return lambda: os.close(fd)

        cases = [
            (["-q", "-o", "/dev/stdout"], 1, "/dev/stdout"),
            (["-q", "--report", "/dev/fd/1"], 1, "/dev/fd/1"),
            (["-q", "-s", "/proc/self/fd/1"], 1, "/proc/self/fd/1"),
            (["-q", "--report", "-"], 1, "standard output"),
            (["-q", "/dev/stdin"], 0, "/dev/stdin"),
            (["-q", "/proc/self/fd/0"], 0, "/proc/self/fd/0"),
        ]
        for arguments, fd, name in cases:
            with self.subTest(arguments=arguments, closed=fd):
                self.new_folder()
                self.put_sample()
                self.path("tsca.hpj").write_bytes(b"previous library")
                result = self.convert(*arguments, preexec_fn=close(fd))
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), f"tsca-convert: {name}: I/O error 9\n")
                self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                                 ["tsca.hpj", "tscainv.dat"])
                self.assertEqual(self.path("tsca.hpj").read_bytes(), b"previous library")

        # /dev/null named as such is no closed stream.
        self.new_folder()
        self.put_sample()
        result = self.convert("-q", "-o", "/dev/null", preexec_fn=close(1))
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_outputs_are_removed_when_the_run_stops_before_converting(self):
        cases = [
            (["--report", "/nonexistent/x"], "tsca-convert: /nonexistent/x: File not found\n"),
            (["-s", "missing/folder/s.txt"], "tsca-convert: missing/folder/s.txt: File not found\n"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                self.new_folder()
                self.put_sample()
                result = self.convert(*arguments)
                self.assertEqual((result.returncode, result.stderr.decode()), (1, message))
                self.assertEqual([p.name for p in self.folder.iterdir()], ["tscainv.dat"])

        for arguments, option in ((["--report", ""], "--report"), (["-o", ""], "-o"),
                                  (["--library="], "--library"), (["-s", ""], "-s")):
            with self.subTest(arguments=arguments):
                result = self.convert(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith(
                    f"tsca-convert: option '{option}' requires a file name\n".encode()),
                    result.stderr)

    def test_two_runs_into_the_same_outputs(self):
        # The first run reads its listing from a named pipe and is held there,
        # its outputs open and locked, until the second has tried and ended.
        listing = self.path("listing.dat")
        subprocess.run([sys.executable, str(GENERATOR), "20000", str(listing)], check=True,
                       timeout=120)
        data = listing.read_bytes()
        expected = self.folder / "expected"
        expected.mkdir()
        subprocess.run([BINARY, "-q", str(listing)], cwd=expected, check=True, timeout=120)
        os.mkfifo(self.path("tscainv.dat"))
        first = subprocess.Popen([BINARY, "-q"], cwd=self.folder, stderr=subprocess.PIPE)
        try:
            with open(self.path("tscainv.dat"), "wb") as pipe:
                half = len(data) // 2
                pipe.write(data[:half])
                pipe.flush()
                deadline = time.monotonic() + 60
                while not self.path("tsca.hpj").exists() or self.path("tsca.hpj").stat().st_size == 0:
                    self.assertIsNone(first.poll(), "the first run ended early")
                    self.assertLess(time.monotonic(), deadline, "the first run wrote nothing")
                    time.sleep(0.01)
                second = self.convert("-q", str(listing))
                pipe.write(data[half:])
            self.assertEqual(first.wait(timeout=120), 0, first.stderr.read())
        finally:
            if first.poll() is None:
                first.kill()
            first.stderr.close()
        self.assertEqual((second.returncode, second.stderr),
                         (1, b"tsca-convert: tsca.hpj: is being written by another run\n"))
        self.assertEqual(self.path("tsca.hpj").read_bytes(),
                         (expected / "tsca.hpj").read_bytes())
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         support.summary_without_date((expected / "tsca.txt").read_bytes()))

    def test_standard_output_another_program_touched_is_not_vouched_for(self):
        # Another shell's "> out.hpj" empties the file while the run writes
        # it, and the run's later writes leave a hole where its first ones
        # were; or another program writes over the run's first bytes and
        # leaves the size as it was, which only reading the file back tells.
        # With "-o -" and the file the shell opened alike.
        entry = b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV: N\r\n"

        def empty(other):
            other.truncate(0)

        def write_over(other):
            other.write(b"##TITLE=Library Entry 2")

        for touch, words in ((empty, "was emptied or cut by another program while the run"
                                     " wrote it"),
                             (write_over, "was written by another program while the run wrote"
                                          " it: what it holds is not the run's")):
            for library in ("-", "out.hpj"):
                with self.subTest(touch=touch.__name__, library=library):
                    self.new_folder()
                    with open(self.path("out.hpj"), "wb") as out:
                        run = subprocess.Popen([BINARY, "-", "-o", library, "-s", "s1.txt"],
                                               cwd=self.folder, stdin=subprocess.PIPE,
                                               stdout=out, stderr=subprocess.PIPE)
                        run.stdin.write(entry * 2000)
                        run.stdin.flush()
                        deadline = time.monotonic() + 30
                        while self.path("out.hpj").stat().st_size < 102400:
                            self.assertLess(time.monotonic(), deadline)
                            time.sleep(0.01)
                        with open(self.path("out.hpj"), "r+b") as other:
                            touch(other)
                        run.stdin.write(entry * 2000)
                        run.stdin.close()
                        stderr = run.stderr.read().decode()
                        self.assertEqual(run.wait(timeout=60), 1)
                    name = "standard output" if library == "-" else library
                    self.assertEqual(stderr, f"tsca-convert: {name}: {words}\n")
                    self.assertEqual(self.path("s1.txt").read_bytes(), b"")

    def test_a_named_pipe_no_program_writes_yet_is_waited_for_and_said(self):
        entry = b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV: N\r\n"
        self.path("t.csv").write_bytes(b"CASRN,ChemName\n50-00-0,F\n")
        for arguments, pipe, data in (
                (["listing.fifo", "-o", "lib", "-s", "sum"], "listing.fifo", entry),
                (["--formulas", "f.fifo", "-o", "lib", "-s", "sum", "t.csv"], "f.fifo",
                 b"CAS,MF\n50-00-0,CH2O\n")):
            with self.subTest(pipe=pipe):
                os.mkfifo(self.path(pipe))
                run = subprocess.Popen([BINARY, "-q", *arguments], cwd=self.folder,
                                       stderr=subprocess.PIPE)
                # The notice comes while nothing is touched yet.
                self.assertEqual(run.stderr.readline().decode(),
                                 f"tsca-convert: {pipe}: No program writes this named pipe yet:"
                                 " waiting\n")
                self.assertFalse(self.path("lib").exists())
                self.assertFalse(self.path("sum").exists())
                with open(self.path(pipe), "wb") as writer:
                    writer.write(data)
                self.assertEqual(run.wait(timeout=60), 0)
                run.stderr.close()
                self.assertIn(b"##MOLFORM=CH2O", self.path("lib").read_bytes())
                for name in ("lib", "sum", pipe):
                    self.path(name).unlink()

    def test_library_on_standard_output_is_locked_too(self):
        # The first run writes the library through the shell's redirection;
        # it holds the file while it waits for the rest of its listing. A
        # second run by name must be refused, not empty it.
        listing = support.SAMPLE.read_bytes()
        with open(self.path("tsca.hpj"), "wb") as library:
            first = subprocess.Popen([BINARY, "-", "-o", "-", "-q"], cwd=self.folder,
                                     stdin=subprocess.PIPE, stdout=library,
                                     stderr=subprocess.PIPE)
        first.stdin.write(listing[:100])
        first.stdin.flush()
        deadline = time.monotonic() + 60
        while not self.locked(self.path("tsca.hpj")):
            if first.poll() is not None:
                self.fail(first.stderr.read())
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        self.put_sample()
        second = self.convert("-q")
        first.stdin.write(listing[100:])
        first.stdin.close()
        self.assertEqual(first.wait(timeout=60), 0, first.stderr.read())
        first.stderr.close()
        self.assertEqual((second.returncode, second.stderr),
                         (1, b"tsca-convert: tsca.hpj: is being written by another run\n"))
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    @staticmethod
    def locked(path):
        """Whether another open file holds `path`'s lock."""
        with open(path, "rb") as probe:
            try:
                fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return True
            fcntl.flock(probe, fcntl.LOCK_UN)
            return False

    def test_json_is_valid_for_any_path(self):
        # Bytes that are no UTF-8, and every control character JSON escapes.
        for name, shown in ((b"caf\xe9-\xff.dat", "caf\ufffd-\ufffd.dat"),
                            (b"a\x01b\x1fc\x7fd\\e\"f.dat", "a\x01b\x1fc\x7fd\\e\"f.dat"),
                            (b"tab\there\nnew.dat", "tab\there\nnew.dat")):
            with self.subTest(name=name):
                self.new_folder()
                self.put_sample(os.fsdecode(name))
                result = self.convert("--json", os.fsdecode(name))
                self.assertEqual(result.returncode, 0, result.stderr)
                summary = json.loads(result.stdout.decode("utf-8"))
                self.assertEqual(summary["listing"], shown)
                self.assertEqual(summary["exported"], 26)

    def test_jcamp_on_a_pipe_carries_the_tables_edition(self):
        table = support.SOURCE / "examples" / "TSCAINV_122026.csv"
        result = self.convert("-q", "--format", "jcamp", "-o", "-", "-s", "s.txt", str(table))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.count(b"##$TSCA EDITION=12/2026\r\n"), 1)
        with open(self.path("lib.jdx"), "wb") as library:
            subprocess.run([BINARY, "-q", "--format", "jcamp", "-o", "-", "-s", "s.txt", str(table)],
                           cwd=self.folder, stdout=library, check=True, timeout=60)
        self.assertEqual(self.path("lib.jdx").read_bytes().count(b"##$TSCA EDITION=12/2026\r\n"), 1)

    def test_report_flags_empty_formulas_and_comment_marks(self):
        self.path("tscainv.dat").write_bytes(
            b"RN: 1 IN: dot only SN: MF: . UV:\n"
            b"RN: 2 IN: hydrate SN: MF: .5H2O UV:\n"
            b"RN: 3 IN: a$$b SN: MF: C$$H UV:\n"
            b"RN: 4 IN: fine SN: MF: CH4 UV:\n")
        result = self.convert("-q", "--report", "-", "--format", "jcamp", "-o", "lib.jdx")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         b"line\treason\tregistry_number\tname\tformula\n"
                         b"1\tempty formula,formula cut,formula not understood\t1\tdot only\t.\n"
                         b"2\tempty formula,formula cut,formula not understood\t2\thydrate"
                         b"\t.5H2O\n"
                         b"3\t$$ in a field,formula not understood\t3\ta$$b\tC$$H\n")
        library = self.path("lib.jdx").read_bytes()
        self.assertIn(b"##TITLE=a$ $b\r\n", library)
        self.assertIn(b"##CAS NAME=a$ $b\r\n##MOLFORM=C$ $H\r\n", library)
        # No "$$" but those of the library's own comment lines at its end.
        blocks, _, note = library.rpartition(b"##END=\r\n")
        self.assertNotIn(b"$$", blocks)
        self.assertTrue(all(line.startswith(b"$$ ") for line in note.split(b"\r\n")[:-1]))
        self.assertIn(b"##BLOCKS=0000000000000000004\r\n", library)

    def test_date_is_what_the_locale_prints(self):
        # Under a fixed clock, so that no run races midnight. Eras (th_TH),
        # other digits (my_MM, fa_IR) and %OC (lzh_TW) included; the blanks
        # that pad a one-digit day (%e) are dropped.
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True,
                                 check=True).stdout.split()
        self.assertIn("th_TH.utf8", locales)
        self.assertIn("my_MM", locales)
        self.put_sample()
        cases = [("2027-01-05 12:00:00", locale) for locale in locales]
        cases += [("2026-12-16 23:59:59", locale) for locale in ("C", "th_TH.utf8", "my_MM")]
        for when, locale in cases:
            with self.subTest(locale=locale, when=when):
                # faketime comes in by LD_PRELOAD, before a sanitizer's runtime.
                asan = os.environ.get("ASAN_OPTIONS", "")
                env = dict(os.environ, LC_ALL=locale, TZ="UTC",
                           ASAN_OPTIONS=f"{asan}:verify_asan_link_order=0".lstrip(":"))
                faked = ["faketime", "-f", when]  # a stopped clock
                expected = subprocess.run(faked + ["date", "+%x"], env=env,
                                          capture_output=True, check=True).stdout
                expected = expected.rstrip(b"\n")
                result = subprocess.run(support.own_devices(faked + [BINARY, "-q", "-o", os.devnull,
                                                                     "-s", "-"]),
                                        cwd=self.folder, env=env, capture_output=True,
                                        timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                first = result.stdout.split(b"\r\n")[0]
                self.assertEqual(first, b"TSCA DATA RUN ON " + unpadded(expected))


def unpadded(date):
    """`date` with the blank that pads a one-digit day dropped."""
    return b" ".join(date.split())


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
