"""The real tsca binary as a native Wayland client of a real compositor:
weston's headless backend, which has no seat and so never activates a
window. The program must still convert and close, or show its error box and
wait."""

import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import support
from xserver import wait_for

TSCA = os.environ["TSCA"]
SUMMARY_LINES = support.summary_without_date(support.GOLDEN_SUMMARY)


class Weston:
    """A headless weston on a socket of its own, in a runtime folder of its own."""

    def __init__(self):
        self.runtime = pathlib.Path(tempfile.mkdtemp(prefix="tsca-wayland-"))
        os.chmod(self.runtime, 0o700)
        self.socket = "tsca-test"
        self.log = open(self.runtime / "weston.log", "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
             "--idle-time=0"],
            env=dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime)),
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        wait_for(lambda: (self.runtime / self.socket).exists() or self.process.poll() is not None,
                 what="weston's socket")
        if self.process.poll() is not None:
            raise AssertionError("weston did not start: " +
                                 (self.runtime / "weston.log").read_text(errors="replace"))
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY",)}
        self.env.update(XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=self.socket,
                        QT_QPA_PLATFORM="wayland", TSCA_DISPLAY_PROBE_MS="60000")
        # Under the sanitizers: the whole stack of each allocation, so that a
        # leak of Mesa's, whose driver is unloaded by the report, is known by
        # the library that called it (tests/lsan.supp).
        self.env["ASAN_OPTIONS"] = (self.env.get("ASAN_OPTIONS", "") +
                                    ":fast_unwind_on_malloc=0").lstrip(":")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandTest(support.ScratchTest):
    @classmethod
    def setUpClass(cls):
        cls.weston = Weston()

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()

    def run_tsca(self, **env):
        return subprocess.run([TSCA], cwd=self.folder, env=dict(self.weston.env, **env),
                              capture_output=True, timeout=60)

    def test_converts_and_closes_without_activation(self):
        self.put_sample()
        result = self.run_tsca(WAYLAND_DEBUG="1")
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        # A native Wayland window was made for the run: not a windowless one.
        self.assertIn(b'xdg_toplevel', result.stderr)
        self.assertIn(b'set_title("TSCA")', result.stderr)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), support.GOLDEN_LIBRARY)
        self.assertEqual(support.summary_without_date(self.path("tsca.txt").read_bytes()),
                         SUMMARY_LINES)

    def test_missing_listing_closes_at_once(self):
        result = self.run_tsca()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(list(self.folder.iterdir()), [])

    def test_failure_shows_the_box_and_waits(self):
        # Weston's headless backend has no seat, so nothing can press the
        # box's button: the box is seen in the protocol, the program found
        # waiting for the user, and then ended by a signal.
        self.put_sample()
        self.path("tsca.hpj").mkdir()
        log = self.folder / "wayland.log"
        with open(log, "wb") as stderr:
            process = subprocess.Popen([TSCA], cwd=self.folder,
                                       env=dict(self.weston.env, WAYLAND_DEBUG="1"),
                                       stdout=subprocess.DEVNULL, stderr=stderr)
            try:
                wait_for(lambda: b'set_title("tsca")' in log.read_bytes(), timeout=30,
                         what="the error box")
                time.sleep(0.5)
                self.assertIsNone(process.poll(), "still waiting for the user")
                self.assertFalse(self.path("tsca.txt").exists())
            finally:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=30)


if __name__ == "__main__":
    unittest.main(argv=[__file__, "-v"])
