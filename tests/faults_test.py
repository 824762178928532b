"""Every file statement of a run failed for real, against both programs:
tsca-convert and the windowless tsca (where the desktop program is built;
TSCA empty or unset: tsca-convert alone). Checks the message, the exit
status, which outputs exist, and that nothing crashed or hung."""

import fcntl
import os
import re
import resource
import subprocess
import unittest

import support

TSCA_CONVERT = os.environ["TSCA_CONVERT"]
TSCA = os.environ.get("TSCA", "")
# The programs whose runs are failed: the desktop program where it was built.
PROGRAMS = [TSCA_CONVERT] + ([TSCA] if TSCA else [])


def built(cases):
    """The (program, ...) cases of the programs that were built."""
    return [case for case in cases if case[0] in PROGRAMS]
ENTRY_LINE = b"RN: 50-00-0 IN: Formaldehyde SN: MF: CH2O UV: N\r\n"


def windowless_env():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}


def traced_env():
    """The windowless environment for a program run under strace, where
    LeakSanitizer cannot work (it needs ptrace itself)."""
    env = windowless_env()
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env


class FaultsTest(support.ScratchTest):
    # (name, arrange, as nobody, descriptor limit, failing file, message,
    #  outputs that exist afterwards)
    def cases(self):
        path = self.path

        def listing_unreadable():
            os.chmod(path("tscainv.dat"), 0o200)

        def listing_read_fails():
            path("tscainv.dat").unlink()
            path("tscainv.dat").symlink_to("/proc/self/mem")

        def library_folder():
            path("tsca.hpj").mkdir()

        def library_read_only():
            path("tsca.hpj").write_bytes(b"")
            os.chmod(path("tsca.hpj"), 0o444)

        def summary_folder():
            path("tsca.txt").mkdir()

        def library_full_at_close():
            path("tsca.hpj").symlink_to("/dev/full")

        def library_full_mid_run():
            # Enough entries to fill the library's buffer long before the end.
            path("tscainv.dat").write_bytes(ENTRY_LINE * 2000)
            path("tsca.hpj").symlink_to("/dev/full")

        def summary_full():
            path("tsca.txt").symlink_to("/dev/full")

        def nothing():
            pass

        return [
            ("listing unreadable", listing_unreadable, True, None,
             "tscainv.dat", "File access denied", set()),
            # The listing is read before any output is opened.
            ("listing read fails", listing_read_fails, False, None,
             "tscainv.dat", "I/O error 5", set()),
            ("library is a folder", library_folder, False, None,
             "tsca.hpj", "I/O error 21", {"tsca.hpj"}),
            ("library read-only", library_read_only, True, None,
             "tsca.hpj", "File access denied", {"tsca.hpj"}),
            # The library the run created is taken back: nothing was converted.
            ("summary create fails", summary_folder, False, None,
             "tsca.txt", "I/O error 21", {"tsca.txt"}),
            ("library full at close", library_full_at_close, False, None,
             "tsca.hpj", "I/O error 28", {"tsca.hpj", "tsca.txt"}),
            ("library full mid-run", library_full_mid_run, False, None,
             "tsca.hpj", "I/O error 28", {"tsca.hpj", "tsca.txt"}),
            ("summary full", summary_full, False, None,
             "tsca.txt", "I/O error 28", {"tsca.hpj", "tsca.txt"}),
            ("too many open files", nothing, False, 4,
             "tsca.hpj", "Too many open files", set()),
        ]

    def run_program(self, program, as_nobody, descriptor_limit):
        command = support.unprivileged([program]) if as_nobody else [program]

        def limit():
            if descriptor_limit:
                resource.setrlimit(resource.RLIMIT_NOFILE,
                                   (descriptor_limit, descriptor_limit))

        return subprocess.run(command, cwd=self.folder, env=windowless_env(),
                              capture_output=True, timeout=60, preexec_fn=limit)

    def test_failures(self):
        for program in PROGRAMS:
            for name, arrange, as_nobody, limit, failing, message, outputs in self.cases():
                with self.subTest(program=os.path.basename(program), case=name):
                    self.new_folder()
                    self.put_sample()
                    arrange()
                    result = self.run_program(program, as_nobody, limit)
                    expected = (f"tsca-convert: {failing}: {message}\n" if program == TSCA_CONVERT
                                else f"tsca: {failing}: {message}.\n")
                    self.assertEqual(result.stderr.decode(), expected)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stdout, b"")
                    present = {p.name for p in self.folder.iterdir()} - {"tscainv.dat"}
                    self.assertEqual(present, outputs)

    def test_outputs_that_are_the_listing_or_each_other(self):
        path = self.path

        def library_linked_to_listing():
            path("tsca.hpj").symlink_to("tscainv.dat")

        def summary_hard_link_of_listing():
            os.link(path("tscainv.dat"), path("tsca.txt"))

        def summary_linked_to_library():
            path("tsca.hpj").write_bytes(b"previous library")
            path("tsca.txt").symlink_to("tsca.hpj")

        def summary_linked_to_missing_library():
            path("tsca.txt").symlink_to("tsca.hpj")

        cases = [
            (library_linked_to_listing, "tsca.hpj: is the listing tscainv.dat itself"),
            (summary_hard_link_of_listing, "tsca.txt: is the listing tscainv.dat itself"),
            (summary_linked_to_library, "tsca.txt: is the library tsca.hpj itself"),
            (summary_linked_to_missing_library, "tsca.txt: is the library tsca.hpj itself"),
        ]
        for program, form in built([(TSCA_CONVERT, "tsca-convert: {}\n"),
                                    (TSCA, "tsca: {}.\n")]):
            for arrange, message in cases:
                with self.subTest(program=os.path.basename(program), case=arrange.__name__):
                    self.new_folder()
                    self.put_sample()
                    arrange()
                    before = self.snapshot()
                    result = self.run_program(program, False, None)
                    self.assertEqual((result.returncode, result.stderr.decode()),
                                     (1, form.format(message)))
                    self.assertEqual(self.snapshot(), before)

    def snapshot(self):
        """Every entry of the folder with what it holds or where it links."""
        return {p.name: os.readlink(p) if p.is_symlink() else p.read_bytes()
                for p in self.folder.iterdir()}

    def test_summary_that_cannot_be_opened_keeps_the_previous_library(self):
        for program in PROGRAMS:
            with self.subTest(program=os.path.basename(program)):
                self.new_folder()
                self.put_sample()
                self.path("tsca.hpj").write_bytes(b"previous library")
                self.path("tsca.txt").mkdir()
                self.assertEqual(self.run_program(program, False, None).returncode, 1)
                self.assertEqual(self.path("tsca.hpj").read_bytes(), b"previous library")

    def test_summary_is_empty_after_a_failure(self):
        # A summary cut anywhere could read as a finished run with wrong
        # counts ("Total unspecified MF: 123" for 1,234): after a failure it
        # holds nothing, and an earlier run's summary is gone too.
        for program in PROGRAMS:
            with self.subTest(program=os.path.basename(program)):
                self.new_folder()
                self.put_sample()
                self.path("tsca.txt").write_bytes(support.GOLDEN_SUMMARY)
                self.path("tsca.hpj").symlink_to("/dev/full")  # fails at the library's close
                self.assertEqual(self.run_program(program, False, None).returncode, 1)
                self.assertEqual(self.path("tsca.txt").read_bytes(), b"")

    @unittest.skipIf(os.environ.get("TSCA_SANITIZED") == "1",
                     "the sanitizers reserve more address space than the limit")
    def test_out_of_memory(self):
        # One 120 MB line: gathering it takes about 300 MB of address space
        # (the old buffer and its double), more than the limit, which leaves
        # either program ample room for an ordinary run.
        line = b"RN: 1 IN: " + b"x" * (120 << 20) + b" SN: MF: C UV:\n"

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (256 << 20, 256 << 20))

        for program, expected in built([(TSCA_CONVERT, "tsca-convert: Out of memory\n"),
                                        (TSCA, "tsca: Out of memory.\n")]):
            with self.subTest(program=os.path.basename(program)):
                self.new_folder()
                self.path("tscainv.dat").write_bytes(ENTRY_LINE + line)
                result = subprocess.run([program], cwd=self.folder, env=windowless_env(),
                                        capture_output=True, timeout=60, preexec_fn=limit)
                self.assertEqual((result.returncode, result.stderr.decode()), (1, expected))
                # The entry before the long line was written out; the summary got nothing.
                library = self.path("tsca.hpj").read_bytes()
                self.assertEqual(library.count(b"##TITLE="), 1)
                self.assertTrue(library.endswith(b"  2  1000\r\n"), library[-60:])
                self.assertEqual(self.path("tsca.txt").read_bytes(), b"")

    def test_outputs_are_kept_as_far_as_they_got(self):
        # The summary fails first; the library's buffer is still written out.
        self.put_sample()
        self.path("tsca.txt").symlink_to("/dev/full")
        result = self.run_program(TSCA_CONVERT, False, None)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    def test_interrupted_calls_are_retried(self):
        # Every other call of each kind on the three files fails with EINTR
        # (strace skips the call and returns the error); each must be tried
        # again, and the outputs come out as an undisturbed run writes them.
        # strace follows only calls on the named paths, so the loader's own
        # calls are left alone; the outputs exist beforehand for it to find.
        kinds = ["openat", "read", "write", "pwrite64", "ftruncate", "flock"]
        listing = support.SAMPLE.read_bytes() * 50  # several buffers each way
        for form in ("hpj", "jcamp"):
            with self.subTest(format=form):
                runs = []
                for traced in (False, True):
                    self.new_folder()
                    self.path("tscainv.dat").write_bytes(listing)
                    command = [TSCA_CONVERT, "-q", "--format", form]
                    if traced:
                        for name in ("tsca.hpj", "tsca.txt"):
                            self.path(name).touch()
                        command = ["strace", "-f", "-o", "trace",
                                   "-P", "tscainv.dat", "-P", "tsca.hpj", "-P", "tsca.txt",
                                   "-e", "inject=" + ",".join(kinds) + ":error=EINTR:when=1+2",
                                   ] + command
                    result = self.run_in_folder(command, env=traced_env())
                    self.assertEqual(result.returncode, 0, result.stderr)
                    runs.append((self.path("tsca.hpj").read_bytes(),
                                 support.summary_without_date(self.path("tsca.txt").read_bytes())))
                self.assertEqual(runs[1], runs[0])
                trace = self.path("trace").read_text()
                for kind in kinds if form == "jcamp" else set(kinds) - {"pwrite64"}:
                    self.assertRegex(trace, kind + r"\(.*EINTR.*INJECTED", kind)

    def test_claim_stopped_at_each_step_leaves_no_summary_beside_an_emptied_library(self):
        # The outputs are locked, then emptied, summary first: stopped by an
        # error or a Ctrl-C at any of those calls, a run leaves either the
        # earlier outputs as they were or no summary at all.
        old_library, old_summary = support.GOLDEN_LIBRARY, support.GOLDEN_SUMMARY
        steps = [("flock", 1), ("flock", 2), ("ftruncate", 1), ("ftruncate", 2)]
        for program in PROGRAMS:
            for call, n in steps:
                for fault in ("error=EIO", "signal=SIGINT"):
                    with self.subTest(program=os.path.basename(program), call=call, n=n,
                                      fault=fault):
                        self.new_folder()
                        self.put_sample()
                        self.path("tsca.hpj").write_bytes(old_library)
                        self.path("tsca.txt").write_bytes(old_summary)
                        result = subprocess.run(
                            ["strace", "-f", "-o", os.devnull, "-P", "tsca.hpj", "-P", "tsca.txt",
                             "-e", f"inject={call}:{fault}:when={n}", program],
                            cwd=self.folder, env=traced_env(), capture_output=True,
                            timeout=60)
                        self.assertNotEqual(result.returncode, 0, result.stderr)
                        library = self.path("tsca.hpj").read_bytes()
                        summary = self.path("tsca.txt").read_bytes()
                        if summary:
                            self.assertEqual((library, summary), (old_library, old_summary))
                        # From the summary's emptying on, nothing of it is left.
                        if call == "ftruncate" and (n == 2 or fault.startswith("signal")):
                            self.assertEqual(summary, b"")

    def test_outputs_reach_the_disk_before_the_summary_vouches_for_them(self):
        self.put_sample()
        result = subprocess.run(["strace", "-f", "-o", "trace", "-e",
                                 "trace=openat,write,fsync,close,ftruncate", TSCA_CONVERT, "-q",
                                 "--report", "report.tsv"],
                                cwd=self.folder, env=traced_env(), capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        calls = [line.split(None, 1)[1] for line in self.path("trace").read_text().splitlines()
                 if " " in line]
        fds = {}
        for call in calls:
            match = re.match(r'openat\(AT_FDCWD, "([^"]+)", [^)]*\) = (\d+)', call)
            if match:
                fds.setdefault(match[1], match[2])

        def first(pattern):
            found = [i for i, call in enumerate(calls) if re.match(pattern, call)]
            self.assertTrue(found, pattern)
            return found[0]

        library, summary, folder = fds["tsca.hpj"], fds["tsca.txt"], fds["."]
        report = fds["report.tsv"]
        # The emptied summary is on the disk, its entry in the folder too,
        # before the library is emptied.
        self.assertLess(first(rf"ftruncate\({summary},"), first(rf"fsync\({summary}\)"))
        self.assertLess(first(rf"fsync\({summary}\)"), first(rf"ftruncate\({library},"))
        self.assertLess(first(rf"fsync\({folder}\)"), first(rf"ftruncate\({library},"))
        summary_written = first(rf"write\({summary},")
        self.assertLess(first(rf"fsync\({library}\)"), summary_written)
        self.assertLess(first(rf"fsync\({report}\)"), summary_written)
        self.assertLess(first(rf"fsync\({folder}\)"), summary_written)
        synced_after = [i for i, call in enumerate(calls)
                        if i > summary_written and call.startswith(f"fsync({summary})")]
        self.assertTrue(synced_after)
        self.assertLess(synced_after[0], first(rf"close\({summary}\)"))

        # A sync that fails is the run's failure, and leaves no summary: the
        # emptied summary's, the library's, the written summary's.
        for n, failing in ((1, "tsca.txt"), (3, "tsca.hpj"), (5, "tsca.txt")):
            with self.subTest(failing_sync=n):
                self.new_folder()
                self.put_sample()
                result = subprocess.run(["strace", "-f", "-o", os.devnull, "-e",
                                         f"inject=fsync:error=EIO:when={n}", TSCA_CONVERT, "-q"],
                                        cwd=self.folder, env=traced_env(), capture_output=True,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, f"tsca-convert: {failing}: I/O error 5\n"))
                self.assertEqual(self.path("tsca.txt").read_bytes(), b"")

    def test_a_kill_at_any_write_leaves_the_summary_whole_or_empty(self):
        # The sample's summary is longer than the 128 bytes it once went out
        # through in two writes; a kill at either write of the summary, or
        # at any of the library's, leaves it empty or whole.
        self.put_sample()
        for program in PROGRAMS:
            for path, n in (("tsca.txt", 1), ("tsca.txt", 2), ("tsca.txt", 3), ("tsca.hpj", 1)):
                with self.subTest(program=os.path.basename(program), path=path, write=n):
                    # strace follows the named paths from the files there.
                    self.path("tsca.txt").write_bytes(support.GOLDEN_SUMMARY)
                    self.path("tsca.hpj").write_bytes(b"")
                    arguments = ["-q"] if program == TSCA_CONVERT else []
                    result = subprocess.run(
                        ["strace", "-f", "-o", os.devnull, "-P", path, "-e", "trace=write", "-e",
                         f"inject=write:signal=SIGKILL:when={n}", program, *arguments],
                        cwd=self.folder, env=traced_env(), capture_output=True, timeout=120)
                    summary = self.path("tsca.txt").read_bytes()
                    self.assertIn(summary.count(b"\r\n"), (0, 6), summary)
                    if summary:
                        self.assertEqual(result.returncode, 0)
                        self.assertTrue(summary.endswith(b"Total examined: 40\r\n"))
                    else:
                        self.assertEqual(result.returncode, -9)

    def test_a_named_pipe_without_a_reader_fails_at_once(self):
        for program, form in built([(TSCA_CONVERT, "tsca-convert: {}\n"), (TSCA, "tsca: {}.\n")]):
            for pipe in ("tsca.hpj", "tsca.txt"):
                with self.subTest(program=os.path.basename(program), pipe=pipe):
                    self.new_folder()
                    self.put_sample()
                    os.mkfifo(self.path(pipe))
                    result = self.run_program(program, False, None)
                    self.assertEqual((result.returncode, result.stderr.decode()),
                                     (1, form.format(f"{pipe}: No program reads this named pipe")))
                    self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                                     sorted(["tscainv.dat", pipe]))

    def test_a_reader_is_told_from_a_writer(self):
        for mode, words in ((fcntl.LOCK_SH, "is being read by another program"),
                            (fcntl.LOCK_EX, "is being written by another run")):
            for program, form in built([(TSCA_CONVERT, "tsca-convert: {}\n"),
                                        (TSCA, "tsca: {}.\n")]):
                with self.subTest(program=os.path.basename(program), mode=mode):
                    self.new_folder()
                    self.put_sample()
                    self.path("tsca.hpj").write_bytes(b"earlier library")
                    with open(self.path("tsca.hpj"), "rb") as held:
                        fcntl.flock(held, mode)
                        result = self.run_program(program, False, None)
                    self.assertEqual((result.returncode, result.stderr.decode()),
                                     (1, form.format(f"tsca.hpj: {words}")))
                    self.assertEqual(self.path("tsca.hpj").read_bytes(), b"earlier library")

    def test_missing_listing(self):
        for make in (lambda: None, lambda: self.path("tscainv.dat").mkdir()):
            for program, status, stderr in built([
                    (TSCA_CONVERT, 1, b"tsca-convert: tscainv.dat: File not found\n"),
                    (TSCA, 0, b"")]):
                with self.subTest(program=os.path.basename(program)):
                    self.new_folder()
                    make()
                    before = sorted(p.name for p in self.folder.iterdir())
                    result = self.run_program(program, False, None)
                    self.assertEqual((result.returncode, result.stderr), (status, stderr))
                    self.assertEqual(sorted(p.name for p in self.folder.iterdir()), before)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
