"""The Windows executables under Wine: the same bytes as on Linux, Windows'
own error codes and regional settings, and the window under Xvfb."""

import datetime
import os
import pathlib
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import support
from xserver import SCREEN, XServer, wait_for

WINE = os.environ.get("WINE", "wine")
TSCA_CONVERT = os.environ["TSCA_CONVERT_EXE"]
TSCA = os.environ.get("TSCA_EXE")
TSCA_HERE = os.environ.get("TSCA_HERE_EXE")
START_RAW = os.environ.get("TSCA_START_RAW_EXE")
OUTER = (328, 26)
# Wine's own metrics for a resizable window: its frame and its caption.
WINE_FRAME, WINE_CAPTION = 4, 19
TABLE = support.SOURCE / "examples" / "TSCAINV_122026.csv"
SUMMARY_LINES = support.summary_without_date(support.GOLDEN_SUMMARY)


def wine_env(**extra):
    env = dict(os.environ, WINEDEBUG="-all")
    env.update(extra)
    return env


class ConverterTest(support.ScratchTest):
    def convert(self, *arguments, stdin=b"", env=None, preexec_fn=None):
        return subprocess.run([WINE, TSCA_CONVERT, *arguments], cwd=self.folder, input=stdin,
                              capture_output=True, timeout=120, env=env or wine_env(),
                              preexec_fn=preexec_fn)

    def test_same_bytes_as_on_linux(self):
        self.put_sample()
        result = self.convert()
        summary = self.assert_sample_converted(result)
        # The console's own line ends: the summary as it is in the file.
        self.assertEqual(result.stdout, summary)

        # A generated listing, against the Python peer that writes our bytes.
        self.new_folder()
        subprocess.run([sys.executable, support.SOURCE / "bench" / "generate_listing.py",
                        "20000", "tscainv.dat"], cwd=self.folder, check=True)
        subprocess.run([sys.executable, support.SOURCE / "bench" / "peers" / "tsca.py"],
                       cwd=self.folder, check=True, capture_output=True)
        expected = self.path("tsca.hpj").read_bytes()
        self.path("tsca.hpj").unlink()
        self.assertEqual(self.convert("-q").returncode, 0)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), expected)

    def test_standard_streams_are_binary(self):
        self.put_sample()
        listing = support.SAMPLE.read_bytes()
        result = self.convert("-", "-o", "-", "-s", "run.txt", stdin=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, support.GOLDEN_LIBRARY)
        result = self.convert("-s", "-")
        self.assertEqual(support.summary_without_date(result.stdout), SUMMARY_LINES)

    def test_standard_output_is_appended_to_where_it_stands(self):
        # Never emptied or written at an offset. (The same file named as an
        # output is written through standard output as on Linux; Wine cannot
        # show it, since it gives an inherited handle no volume serial.)
        header = b"what the file held before\r\n"
        for arguments in (["-o", "-"], ["-s", "-", "-o", "NUL"]):
            with self.subTest(arguments=arguments):
                self.new_folder()
                self.put_sample()
                self.path("out.hpj").write_bytes(header)
                with open(self.path("out.hpj"), "ab") as out:
                    result = subprocess.run([WINE, TSCA_CONVERT, *arguments], cwd=self.folder,
                                            stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.PIPE, timeout=120, env=wine_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                written = self.path("out.hpj").read_bytes()
                self.assertTrue(written.startswith(header), written[:60])
                if arguments[0] == "-o":
                    self.assertEqual(written, header + support.GOLDEN_LIBRARY)
                else:
                    self.assertEqual(support.summary_without_date(written[len(header):]),
                                     SUMMARY_LINES)

    def test_unicode_paths(self):
        self.put_sample("Ünïcødé listing.dat")
        result = self.convert("Ünïcødé listing.dat", "-o", "库.hpj", "-s", "Σ.txt", "-q")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.path("库.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertTrue(self.path("Σ.txt").exists())

    def test_failures_carry_windows_codes(self):
        path = self.path

        def read_only_library():
            path("tsca.hpj").write_bytes(b"previous")
            os.chmod(path("tsca.hpj"), 0o444)

        cases = [
            ("missing listing", [], lambda: path("tscainv.dat").unlink(),
             "tscainv.dat: File not found"),
            ("missing folder", ["-o", "missing\\tsca.hpj"], None,
             "missing\\tsca.hpj: Invalid filename"),
            ("full disk", [], lambda: path("tsca.hpj").symlink_to("/dev/full"),
             "tsca.hpj: I/O error 112"),
            ("folder as the library", [], lambda: path("tsca.hpj").mkdir(),
             "tsca.hpj: File access denied"),
            ("folder as the summary", [], lambda: path("tsca.txt").mkdir(),
             "tsca.txt: File access denied"),
            ("read-only library", [], read_only_library, "tsca.hpj: File access denied"),
            ("bad character", ["-o", "a|b"], None, "a|b: I/O error 123"),
            ("output is the listing", ["-o", "tscainv.dat"], None,
             "tscainv.dat: is the listing tscainv.dat itself"),
            ("hard link of the listing", [],
             lambda: os.link(path("tscainv.dat"), path("tsca.txt")),
             "tsca.txt: is the listing tscainv.dat itself"),
        ]
        for name, arguments, arrange, message in cases:
            with self.subTest(case=name):
                self.new_folder()
                self.put_sample()
                if arrange:
                    arrange()
                result = self.convert(*arguments)
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, f"tsca-convert: {message}\r\n"))
                if path("tscainv.dat").exists():
                    self.assertEqual(path("tscainv.dat").read_bytes(), support.SAMPLE.read_bytes())

    def test_too_many_open_files(self):
        # Wine holds a few descriptors of its own; somewhere above them the
        # listing or an output no longer gets one.
        seen = set()
        for limit in range(12, 24):
            self.new_folder()
            self.put_sample()
            result = self.convert("-q", preexec_fn=lambda limit=limit: resource.setrlimit(
                resource.RLIMIT_NOFILE, (limit, limit)))
            if result.returncode == 1 and result.stderr.endswith(b": Too many open files\r\n"):
                seen.add(limit)
            else:
                self.assertIn(result.returncode, (0, 1), result.stderr)
        self.assertTrue(seen, "no limit gave Too many open files")

    def test_dates_follow_the_regional_settings(self):
        forms = [
            ("C", lambda d: f"{d.month}/{d.day}/{d.year}"),
            ("de_DE.UTF-8", lambda d: f"{d.day}.{d.month}.{d.year}"),
            ("en_GB.UTF-8", lambda d: f"{d.day:02}/{d.month:02}/{d.year}"),
        ]
        for locale, form in forms:
            with self.subTest(locale=locale):
                self.new_folder()
                self.put_sample()
                # Read before and after, so that a run across midnight passes.
                before = datetime.date.today()
                result = self.convert("-q", env=wine_env(LC_ALL=locale))
                after = datetime.date.today()
                self.assertEqual(result.returncode, 0, result.stderr)
                first = self.path("tsca.txt").read_bytes().split(b"\r\n")[0]
                self.assertIn(first.decode(), {"TSCA DATA RUN ON " + form(d) for d in (before, after)})

    def test_date_is_what_windows_shows_for_the_user(self):
        # A custom short date of the user's (Control Panel, Region), in the
        # genitive month form Windows writes, under a stopped clock. Wine
        # rewrites its regional keys when the locale changes, so the key is
        # set under the same locale the run has, and put back after it.
        env = wine_env(LC_ALL="ru_RU.UTF-8")
        key = r"HKCU\Control Panel\International"
        quiet = dict(env=env, capture_output=True, timeout=120)
        subprocess.run([WINE, "cmd", "/c", "exit", "0"], **quiet)
        subprocess.run([WINE, "reg", "add", key, "/v", "sShortDate", "/t", "REG_SZ",
                        "/d", "d MMMM yyyy", "/f"], check=True, **quiet)
        try:
            self.put_sample()
            result = subprocess.run(["faketime", "-f", "2026-03-07 12:00:00", WINE,
                                     TSCA_CONVERT, "-q"], cwd=self.folder, **quiet)
            self.assertEqual(result.returncode, 0, result.stderr)
        finally:
            subprocess.run([WINE, "reg", "delete", key, "/v", "sShortDate", "/f"], **quiet)
        first = self.path("tsca.txt").read_bytes().split(b"\r\n")[0]
        # The 8-bit summary in the ANSI code page, 1251 for Russian.
        self.assertEqual(first.decode("cp1251"), "TSCA DATA RUN ON 7 \u043c\u0430\u0440\u0442\u0430 2026")

    def test_usage(self):
        result = self.convert("--version")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"tsca-convert (tsca) 1.0.0\r\nCopyright"),
                        result.stdout)
        result = self.convert("--bogus")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith(b"tsca-convert: unrecognized option '--bogus'"))
        # As Windows console programs: /? and -? are the help.
        for asking in ("/?", "-?"):
            result = self.convert(asking)
            self.assertEqual(result.returncode, 0, asking)
            self.assertTrue(result.stdout.startswith(b"Usage: tsca-convert"), result.stdout)
        # The licence file the Windows packages hold.
        self.assertIn(b"License MIT: LICENSE.txt beside the program.",
                      self.convert("--version").stdout)

    def test_console_shows_paths_as_typed(self):
        # Wine's console in a pseudo-terminal: what reaches it as UTF-16
        # comes out in the terminal's UTF-8; bytes would be taken in the
        # console's code page and garbled.
        command = f"{WINE} {TSCA_CONVERT} \u00dc\u5e93.dat"
        result = subprocess.run(["script", "-qfec", command, "/dev/null"], cwd=self.folder,
                                env=wine_env(LC_ALL="C.UTF-8"), capture_output=True, timeout=120)
        screen = re.sub(rb"\x1b\[[?0-9;]*[a-zA-Z]", b"", result.stdout).replace(b"\r", b"")
        self.assertIn("tsca-convert: \u00dc\u5e93.dat: File not found".encode(), screen)
        # To a pipe the message stays UTF-8 bytes.
        result = self.convert("\u00dc\u5e93.dat")
        self.assertEqual(result.stderr,
                         "tsca-convert: \u00dc\u5e93.dat: File not found\r\n".encode())


@unittest.skipUnless(TSCA, "the desktop program was not built")
class WindowTest(support.ScratchTest):
    """tsca.exe in a real window: Wine on Xvfb with openbox, one X server for
    the whole class. Wine's desktop process stays with the display it was
    started on, so the wineserver is started anew on this one."""

    @classmethod
    def setUpClass(cls):
        cls.server = XServer(window_manager=True)
        cls.addClassCleanup(cls.server.stop)
        cls.server.start()
        env = wine_env(DISPLAY=cls.server.display)
        # Wine's servers outlive the call that starts them: none of them may
        # hold a pipe of this test's.
        quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-k"], **quiet)
        cls.addClassCleanup(subprocess.run, ["wineserver", "-k"], **quiet)
        subprocess.run(["wineserver", "-p"], check=True, **quiet)
        subprocess.run([WINE, "cmd", "/c", "exit", "0"], timeout=120, **quiet)

    def start(self, program=None):
        return subprocess.Popen([WINE, program or TSCA], cwd=self.folder,
                                env=wine_env(DISPLAY=self.server.display),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def finish(self, process):
        try:
            return process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()

    def test_converts_and_exits_by_itself(self):
        self.put_sample()
        self.assertEqual(self.finish(self.start()), 0)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         SUMMARY_LINES)

    def test_help_and_version_print_and_convert_nothing(self):
        self.put_sample()
        for argument, first in (("--version", "tsca (tsca) "), ("/?", "Usage: tsca [FILE]")):
            with self.subTest(argument=argument):
                result = subprocess.run([WINE, TSCA, argument], cwd=self.folder,
                                        env=wine_env(DISPLAY=self.server.display),
                                        capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.decode().startswith(first), result.stdout)
        self.assertFalse(self.path("tsca.hpj").exists())

    def test_refusals_without_a_console_are_boxes(self):
        # Started as a shortcut starts it, with no console: a mistyped
        # argument is a box, and nothing is converted.
        self.put_sample()
        for argument in ("--bogus", "one two"):
            with self.subTest(argument=argument):
                line = '"Z:' + TSCA.replace("/", "\\") + '" ' + argument
                process = subprocess.Popen(
                    [WINE, START_RAW], cwd=self.folder,
                    env=wine_env(DISPLAY=self.server.display, TSCA_NO_CONSOLE="1",
                                 TSCA_RAW_COMMAND_LINE=line),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    # The title is the executable's name: tsca.exe gives "tsca".
                    box = wait_for(lambda: self.server.windows_named("tsca"), timeout=60,
                                   what="the refusal's box")[0]
                    self.server.x("xdotool", "windowactivate", "--sync", box)
                    self.server.x("xdotool", "key", "Return")
                    self.assertEqual(self.finish(process), 2)
                finally:
                    if process.poll() is None:
                        process.kill()
                self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["tscainv.dat"])

    def test_a_folder_stands_for_its_listing_or_its_one_inventory(self):
        # tsca.exe given a folder, as Explorer's drop on it gives one.
        expected_table = self.table_library()
        (self.folder / "with listing").mkdir()
        self.put_sample()
        shutil.move(self.path("tscainv.dat"), self.folder / "with listing" / "tscainv.dat")
        (self.folder / "table only").mkdir()
        shutil.copy(TABLE, self.folder / "table only" / "TSCAINV_122026.csv")
        for folder, expected in (("with listing", support.GOLDEN_LIBRARY),
                                 ("table only", expected_table)):
            with self.subTest(folder=folder):
                process = subprocess.Popen([WINE, TSCA, "Z:" + str(self.folder / folder)],
                                           cwd=self.folder,
                                           env=wine_env(DISPLAY=self.server.display),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.assertEqual(self.finish(process), 0)
                self.assertEqual((self.folder / folder / "tsca.hpj").read_bytes(), expected)

    def test_missing_listing_closes_at_once(self):
        self.assertEqual(self.finish(self.start()), 0)
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_failure_shows_the_box_and_waits_for_the_user(self):
        self.put_sample()
        self.path("tsca.hpj").mkdir()
        # The title comes from the executable's name: TSCA.EXE gives "Tsca".
        program = self.path("TSCA.EXE")
        program.write_bytes(pathlib.Path(TSCA).read_bytes())
        process = self.start(str(program))
        try:
            box = wait_for(lambda: self.server.windows_named("Tsca"), timeout=30,
                           what="error box")[0]
            window = self.server.windows_named("TSCA")
            self.assertEqual(len(window), 1)
            # A taskbar button and an Alt+Tab entry, with the program's icon.
            clients = self.server.x("xprop", "-root", "_NET_CLIENT_LIST").decode()
            self.assertIn(hex(int(window[0])), clients)
            state = self.server.x("xprop", "-id", window[0], "_NET_WM_STATE").decode()
            self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", state)
            self.assertIn(b"_NET_WM_ICON(CARDINAL)",
                          self.server.x("xprop", "-id", window[0], "_NET_WM_ICON"))
            self.server.x("xdotool", "windowactivate", "--sync", box)
            self.server.x("xdotool", "key", "Return")
            wait_for(lambda: not self.server.windows_named("Tsca"), what="box to go")
            self.assertEqual(self.server.windows_named("TSCA"), window, "main window stays")
            # The window rectangle, frame included, centred on the screen:
            # the X window is Wine's client area inside it.
            info = self.server.x("xwininfo", "-id", window[0]).decode()
            field = lambda name: int(info.split(name + ":")[1].split()[0])
            left = field("Absolute upper-left X") - WINE_FRAME
            top = field("Absolute upper-left Y") - WINE_FRAME - WINE_CAPTION
            width = field("Width") + 2 * WINE_FRAME
            self.assertEqual((left, top, width),
                             ((SCREEN[0] - OUTER[0]) // 2, (SCREEN[1] - OUTER[1]) // 2, OUTER[0]))
            self.assertIsNone(process.poll(), "still running after the box")
            self.server.close(window[0], process)
            self.assertEqual(self.finish(process), 1)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertFalse(self.path("tsca.txt").exists())

    def launch_and_check(self, argument, converted, library, box, started_in=()):
        """Starts the launcher on the raw `argument` with the scratch folder
        as drive T:, presses the launcher's box where one is due, and checks
        that exactly the folder `converted` gained `library` and a summary,
        or, for None, that status 1 left every file as it was."""
        drive = pathlib.Path(os.environ["WINEPREFIX"]) / "dosdevices" / "t:"
        if drive.is_symlink():
            drive.unlink()
        drive.symlink_to(self.folder)
        self.addCleanup(lambda: drive.is_symlink() and drive.unlink())
        before = self.snapshot()
        line = '"Z:' + TSCA_HERE.replace("/", "\\") + '" ' + argument
        process = subprocess.Popen(
            [WINE, START_RAW], cwd=self.folder.joinpath(*started_in),
            env=wine_env(DISPLAY=self.server.display, TSCA_RAW_COMMAND_LINE=line),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if box:
                found = wait_for(lambda: self.server.windows_named("TSCA"), timeout=60,
                                 what="the launcher's box")[0]
                self.server.x("xdotool", "windowactivate", "--sync", found)
                self.server.x("xdotool", "key", "Return")
            status = self.finish(process)
        finally:
            if process.poll() is None:
                process.kill()
        if converted is None:
            self.assertEqual(status, 1)
            self.assertEqual(self.snapshot(), before, "a file was created or changed")
            return
        self.assertEqual(status, 0)
        self.assertEqual((self.folder / converted / "tsca.hpj").read_bytes(), library)
        after = self.snapshot()
        for name in ("tsca.hpj", "tsca.txt"):
            del after[str(pathlib.Path(converted) / name)]
        self.assertEqual(after, before, "files outside the named folder changed")

    def test_launcher_converts_exactly_the_folder_it_was_given(self):
        # Raw command lines as Explorer's verbs, batch files ("%~dp0") and
        # shortcuts pass them, on a drive T: that is the scratch folder, so
        # that "T:\\" is a drive root. A conversion happens in the named
        # folder or nowhere; every refusal is a box, titled "TSCA".
        cases = [
            ('"T:\\run42\\"', "run42"),
            ('"T:\\run42"', "run42"),
            ('T:\\run42\\', "run42"),
            ('"T:\\run42\\tscainv.dat"', "run42"),
            ('"T:\\"', ""),
            # A drive alone is its current folder: the root where the
            # launcher starts there, the folder it starts in otherwise.
            ('"T:"', ""),
            ('T:', "run42", "run42"),
            ('T:', None, "empty"),
            ('"T:\\run42\\.\\..\\run42"', "run42"),
            # Past MAX_PATH, where no working folder can be.
            ('"T:\\' + "\\".join(["l" * 90, "o" * 90, "n" * 90]) + '"',
             "/".join(["l" * 90, "o" * 90, "n" * 90])),
            ('"T:\\missing"', None),
            ('"T:\\run42\\other.txt"', None),
            ('"T:\\empty\\"', None),
            ('"T:\\run"42"', None),
        ]
        for argument, converted, *started_in in cases:
            with self.subTest(argument=argument, started_in=started_in):
                self.new_folder()
                for where in ("run42", ""):
                    (self.folder / where).mkdir(exist_ok=True)
                    shutil.copy(support.SAMPLE, self.folder / where / "tscainv.dat")
                (self.folder / "run42" / "other.txt").write_bytes(b"not a listing")
                (self.folder / "empty").mkdir()
                if converted and not (self.folder / converted / "tscainv.dat").exists():
                    (self.folder / converted).mkdir(parents=True)
                    shutil.copy(support.SAMPLE, self.folder / converted / "tscainv.dat")
                self.launch_and_check(argument, converted, support.GOLDEN_LIBRARY,
                                      box=converted is None, started_in=started_in)

    def test_launcher_hands_over_an_inventory_or_finds_the_one_in_a_folder(self):
        expected = self.table_library()
        # (argument, the folder converted, the box to press: none, the
        # launcher's word on what it converted, or its refusal)
        cases = [
            ('"T:\\dl\\My download.zip"', "dl", None),
            ('"T:\\only"', "only", "said"),
            ('"T:\\two\\"', None, "refused"),
        ]
        for argument, converted, box in cases:
            with self.subTest(argument=argument):
                self.new_folder()
                for where in ("dl", "only", "two"):
                    (self.folder / where).mkdir()
                with zipfile.ZipFile(self.folder / "dl" / "My download.zip", "w",
                                     zipfile.ZIP_DEFLATED) as archive:
                    archive.write(TABLE, "TSCAINV_122026.csv")
                    archive.writestr("PMNACC_122026.csv", "Accession No,Generic Name\r\n")
                shutil.copy(TABLE, self.folder / "only" / "TSCAINV_122026.csv")
                shutil.copy(TABLE, self.folder / "two" / "TSCAINV_122026.csv")
                shutil.copy(self.folder / "dl" / "My download.zip", self.folder / "two")
                self.launch_and_check(argument, converted, expected, box=box is not None)

    def test_double_clicked_converter_waits_for_a_key(self):
        # A double click in Explorer gives the program a console window of
        # its own: the helper starts it in a new console, as Explorer does,
        # waits for the line that asks for a key, and presses one.
        self.put_sample()
        line = '"Z:' + TSCA_CONVERT.replace("/", "\\") + '" -q'
        result = subprocess.run([WINE, START_RAW], cwd=self.folder, timeout=120,
                                env=wine_env(DISPLAY=self.server.display, TSCA_NEW_CONSOLE="1",
                                             TSCA_RAW_COMMAND_LINE=line),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, "123: it never asked for a key")
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    def table_library(self):
        """The library tsca-convert.exe makes of the sample table."""
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(TABLE, pathlib.Path(folder) / "TSCAINV_122026.csv")
            result = subprocess.run([WINE, TSCA_CONVERT, "-q", "-o", "expected.hpj", "-s",
                                     "expected.txt", "TSCAINV_122026.csv"], cwd=folder,
                                    env=wine_env(), capture_output=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            return (pathlib.Path(folder) / "expected.hpj").read_bytes()

    def snapshot(self):
        """Every file below the folder, by its path there, with its bytes."""
        return {str(p.relative_to(self.folder)): p.read_bytes()
                for p in self.folder.rglob("*") if p.is_file()}


SUITES = {"converter": ConverterTest, "window": WindowTest}

if __name__ == "__main__":
    # One suite by name, or all of them.
    chosen = [SUITES[name] for name in sys.argv[1:]] or list(SUITES.values())
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                               for case in chosen)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
