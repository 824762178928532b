"""The real tsca binary under a real X server (Xvfb), once with a window
manager (openbox) and once without, and with no display at all."""

import csv
import io
import os
import shutil
import subprocess
import time
import unittest
import zipfile

import support
from xserver import SCREEN, MapWatch, OneShotDisplay, SilentDisplay, XServer, wait_for

TSCA = os.environ["TSCA"]
CLOSE_WINDOW = os.environ["TSCA_CLOSE_WINDOW"]
OUTER = (328, 26)
TABLE = support.SOURCE / "examples" / "TSCAINV_122026.csv"
SUMMARY_LINES = support.summary_without_date(support.GOLDEN_SUMMARY)


class DesktopTests:
    """The cases, run against each kind of X server below."""

    WINDOW_MANAGER = False

    def setUp(self):
        super().setUp()
        self.server = XServer(self.WINDOW_MANAGER, CLOSE_WINDOW)
        self.addCleanup(self.server.stop)
        self.server.start()

    def start(self, *arguments, **env):
        return subprocess.Popen([TSCA, *arguments], cwd=self.folder,
                                env=dict(self.server.env, **env),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def has_icon(self, window):
        return b"_NET_WM_ICON(CARDINAL)" in self.server.x("xprop", "-id", window, "_NET_WM_ICON")

    def test_converts_and_exits_by_itself(self):
        self.put_sample()
        watch = MapWatch(self.server.env)
        process = self.start()
        self.assertEqual(process.wait(timeout=120), 0)
        # The same files come from a windowless run: only the map tells.
        self.assertTrue(watch.mapped_sizes(), "no window was shown")
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         SUMMARY_LINES)

    def test_converts_the_file_it_is_given_and_writes_beside_it(self):
        # As a file manager hands over the agency's download: a ZIP by its
        # own name, in a folder with a blank, the program started elsewhere.
        shutil.copy(TABLE, self.path("tscainv.dat"))
        self.assertEqual(self.start().wait(timeout=120), 0)
        expected = self.path("tsca.hpj").read_bytes()
        downloads = self.path("My downloads")
        downloads.mkdir()
        with zipfile.ZipFile(downloads / "tsca_download.zip", "w", zipfile.ZIP_DEFLATED) as z:
            z.write(TABLE, "TSCAINV_122026.csv")
            z.writestr("PMNACC_122026.csv", "Accession No,Generic Name\r\n")
        watch = MapWatch(self.server.env)
        process = self.start(str(downloads / "tsca_download.zip"))
        self.assertEqual(process.wait(timeout=120), 0)
        self.assertTrue(watch.mapped_sizes(), "no window was shown")
        self.assertEqual((downloads / "tsca.hpj").read_bytes(), expected)
        self.assertIn(b"Total exported: 20\r\n", (downloads / "tsca.txt").read_bytes())
        # The same table after a spreadsheet: semicolons, and tabs in UTF-16.
        with open(TABLE, newline="", encoding="utf-8") as table:
            rows = list(csv.reader(table))
        for name, separator, encoding in (("semicolons", ";", "utf-8"), ("unicode", "\t", "utf-16")):
            folder = self.path(name)
            folder.mkdir()
            out = io.StringIO(newline="")
            csv.writer(out, delimiter=separator, lineterminator="\r\n").writerows(rows)
            (folder / "saved again.csv").write_bytes(out.getvalue().encode(encoding))
            self.assertEqual(self.start(str(folder / "saved again.csv")).wait(timeout=120), 0)
            self.assertEqual((folder / "tsca.hpj").read_bytes(), expected, name)

    def test_refused_table_shows_the_box_and_touches_nothing(self):
        self.path("tscainv.dat").write_bytes(b"Accession No,Generic Name\r\n12345,Alkane\r\n")
        self.path("tsca.txt").write_bytes(b"earlier summary")
        process = self.start()
        try:
            box = wait_for(lambda: self.server.windows_named("tsca"), what="error box")[0]
            self.server.x("xdotool", "windowfocus", "--sync", box, "key", "Return")
            wait_for(lambda: not self.server.windows_named("tsca"), what="box to go")
            window = self.server.windows_named("TSCA")
            self.assertEqual(len(window), 1, "main window stays open")
            self.server.close(window[0], process)
            self.assertEqual(process.wait(timeout=120), 1)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertFalse(self.path("tsca.hpj").exists())
        self.assertEqual(self.path("tsca.txt").read_bytes(), b"earlier summary")

    def test_named_pipe_no_program_writes_is_waited_for_in_the_window(self):
        # A window shown while the run waits: closed, the run is given up
        # with nothing touched; left open, a writer's listing converts.
        os.mkfifo(self.path("tscainv.dat"))
        self.path("tsca.txt").write_bytes(b"earlier summary")
        for closed in (True, False):
            with self.subTest(closed=closed):
                # A program that gave up on the display would wait on the
                # pipe without a window: on a loaded machine, under the
                # sanitizers, the probe is given all the time it needs.
                process = self.start(TSCA_DISPLAY_PROBE_MS="60000")
                try:
                    window = wait_for(lambda: self.server.windows_named("TSCA"), timeout=120,
                                      what="the window")[0]
                    time.sleep(1.5)
                    self.assertIsNone(process.poll(), "ended without a writer")
                    if closed:
                        self.server.close(window, process)
                        self.assertEqual(process.wait(timeout=60), 0)
                    else:
                        with open(self.path("tscainv.dat"), "wb") as writer:
                            writer.write(support.SAMPLE.read_bytes())
                        self.assertEqual(process.wait(timeout=120), 0)
                finally:
                    if process.poll() is None:
                        process.kill()
                if closed:
                    self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                                     ["tsca.txt", "tscainv.dat"])
                    self.assertEqual(self.path("tsca.txt").read_bytes(), b"earlier summary")
                else:
                    self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    def test_missing_listing_closes_at_once(self):
        process = self.start()
        self.assertEqual(process.wait(timeout=120), 0)
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_failure_shows_the_box_and_waits_for_the_user(self):
        self.put_sample()
        self.path("tsca.hpj").mkdir()
        # The first platform that can start is used: here no compositor, then X.
        process = self.start(QT_QPA_PLATFORM="wayland;xcb")
        try:
            box = wait_for(lambda: self.server.windows_named("tsca"), what="error box")[0]
            self.assertTrue(self.has_icon(box), "the box carries the program's icon")
            self.assertTrue(self.has_icon(self.server.windows_named("TSCA")[0]))
            self.server.x("xdotool", "windowfocus", "--sync", box, "key", "Return")
            wait_for(lambda: not self.server.windows_named("tsca"), what="box to go")
            window = self.server.windows_named("TSCA")
            self.assertEqual(len(window), 1, "main window stays open")
            left = (SCREEN[0] - OUTER[0]) // 2
            top = (SCREEN[1] - OUTER[1]) // 2
            self.assertEqual(self.server.outer_geometry(window[0]), (left, top) + OUTER)
            time.sleep(0.3)
            self.assertIsNone(process.poll(), "still running after the box")
            self.server.close(window[0], process)
            self.assertEqual(process.wait(timeout=120), 1)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertFalse(self.path("tsca.txt").exists())


class WithoutWindowManager(DesktopTests, support.ScratchTest):
    WINDOW_MANAGER = False


class WithOpenbox(DesktopTests, support.ScratchTest):
    WINDOW_MANAGER = True


class WithoutDisplay(support.ScratchTest):
    def run_windowless(self, display=None, platform=None, arguments=()):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        if display:
            env["DISPLAY"] = display
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        return self.run_in_folder([TSCA, *arguments], env=env)

    def test_runs_without_a_window(self):
        silent = SilentDisplay()
        self.addCleanup(silent.close)
        environments = [
            (None, None),            # no display at all
            (":4242", None),         # a server that is not there
            (silent.display, None),  # a server that never answers
            (None, "wayland"),       # no compositor
            (None, "wayland;xcb"),   # no platform of the list can start
            (silent.display, "xcb"),
            (None, "no-such-platform"),
            # Platforms that start but show nothing anybody could see, and a
            # frame buffer that is not there.
            (None, "offscreen"),
            (None, "minimal"),
            (None, "linuxfb"),
            (None, "offscreen;xcb"),
        ]
        for display, platform in environments:
            with self.subTest(display=display, platform=platform):
                self.new_folder()
                result = self.run_windowless(display, platform)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"", b""))
                self.assertEqual(list(self.folder.iterdir()), [])

                self.put_sample()
                result = self.run_windowless(display, platform)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"", b""))
                self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

                self.path("tsca.hpj").unlink()
                self.path("tsca.hpj").mkdir()
                result = self.run_windowless(display, platform)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, b"tsca: tsca.hpj: I/O error 21.\n"))

    def test_arguments(self):
        version = self.run_in_folder([TSCA, "--version"])
        self.assertEqual((version.returncode, version.stderr), (0, b""))
        self.assertTrue(version.stdout.startswith(b"tsca (tsca) "), version.stdout)
        help = self.run_in_folder([TSCA, "--help"])
        self.assertEqual((help.returncode, help.stderr), (0, b""))
        self.assertTrue(help.stdout.startswith(b"Usage: tsca [FILE]\n"), help.stdout)
        self.put_sample()
        for arguments, message in [
            (["-x"], b"tsca: unknown option -x\nUsage: tsca [FILE]\n"),
            (["a", "b"], b"tsca: one file at most\nUsage: tsca [FILE]\n"),
        ]:
            with self.subTest(arguments=arguments):
                result = self.run_in_folder([TSCA, *arguments])
                self.assertEqual((result.returncode, result.stderr), (2, message))
        # Nothing converted when the program was asked for something else.
        self.assertFalse(self.path("tsca.hpj").exists())
        self.path("sub").mkdir()
        self.path("sub/picture.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(100))
        self.path("sub/PMNACC_122026.csv").write_bytes(b"Accession No,Generic Name\r\n")
        for name, message in [
            ("missing.csv", "sub/missing.csv: File not found"),
            ("picture.png", "sub/picture.png: is neither a listing (RN: ... IN: ... MF: ...) nor"
                            " an inventory table (CSV with the columns CASRN and ChemName), nor a"
                            " ZIP archive holding one"),
            ("PMNACC_122026.csv", "sub/PMNACC_122026.csv: is a table without the inventory's"
                                  " columns CASRN and ChemName (its columns: Accession No,"
                                  " Generic Name)"),
        ]:
            with self.subTest(name=name):
                result = self.run_windowless(arguments=["sub/" + name])
                self.assertEqual((result.returncode, result.stderr.decode()),
                                 (1, f"tsca: {message}.\n"))
                self.assertEqual(sorted(p.name for p in self.path("sub").iterdir()),
                                 ["PMNACC_122026.csv", "picture.png"])
        # A folder, as a file manager hands one over: its listing, converted
        # beside it, or else the one inventory in it; a folder with none or
        # several is said so, nothing touched.
        without = "tsca: sub: is a folder without the listing tscainv.dat"
        result = self.run_windowless(arguments=["sub"])
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, without + ", nor an inventory table (TSCAINV_*.csv) or a ZIP that"
                             " holds one.\n"))
        shutil.copy(TABLE, self.path("sub/TSCAINV_122026.csv"))
        with zipfile.ZipFile(self.path("sub/download.zip"), "w") as archive:
            archive.write(TABLE, "TSCAINV_122026.csv")
        result = self.run_windowless(arguments=["sub"])
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, without + " but with several inventories (TSCAINV_122026.csv,"
                             " download.zip): name one of them.\n"))
        self.assertFalse(self.path("sub/tsca.hpj").exists())
        self.path("sub/download.zip").unlink()
        self.assertEqual(self.run_windowless(arguments=["sub/TSCAINV_122026.csv"]).returncode, 0)
        expected = self.path("sub/tsca.hpj").read_bytes()
        self.path("sub/tsca.hpj").unlink()
        result = self.run_windowless(arguments=["sub"])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.path("sub/tsca.hpj").read_bytes(), expected)
        shutil.copy(support.SAMPLE, self.path("sub/tscainv.dat"))
        result = self.run_windowless(arguments=["sub"])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.path("sub/tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    def test_display_gone_at_the_real_start(self):
        # The check's connection reaches Xvfb; the program's own is refused,
        # and Qt gives up: the run goes on without a window, once.
        server = XServer(False)
        self.addCleanup(server.stop)
        server.start()
        for broken in (False, True):
            with self.subTest(failure=broken):
                self.new_folder()
                self.put_sample()
                if broken:
                    self.path("tsca.hpj").mkdir()
                display = OneShotDisplay(server)
                self.addCleanup(display.close)
                env = {k: v for k, v in os.environ.items()
                       if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
                env.update(DISPLAY=display.display, TSCA_DISPLAY_PROBE_MS="60000")
                result = self.run_in_folder([TSCA], env=env)
                if broken:
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertTrue(result.stderr.endswith(b"tsca: tsca.hpj: I/O error 21.\n"),
                                    result.stderr)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)

    def test_closed_standard_streams(self):
        self.put_sample()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        result = self.run_in_folder(["sh", "-c", 'exec "$0" <&- >&- 2>&-', TSCA], env=env)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         SUMMARY_LINES)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
