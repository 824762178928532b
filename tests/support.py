"""Shared helpers of the process-level tests: scratch folders, the sample
listing and golden files, running a binary, and an unprivileged user."""

import os
import pathlib
import shutil
import stat
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent
SAMPLE = SOURCE / "examples" / "tscainv.dat"
GOLDEN_LIBRARY = (SOURCE / "tests" / "golden" / "tsca.hpj").read_bytes()
GOLDEN_SUMMARY = (SOURCE / "tests" / "golden" / "tsca.txt").read_bytes()
NOBODY = 65534


def summary_without_date(summary: bytes) -> bytes:
    """The summary with its date line blanked, so it compares across days."""
    first, _, rest = summary.partition(b"\r\n")
    assert first.startswith(b"TSCA DATA RUN ON "), first
    return b"TSCA DATA RUN ON DATE\r\n" + rest


def unprivileged(command):
    """`command` run as the unprivileged user nobody when we are root."""
    if os.geteuid() != 0:
        return list(command)
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
            "--clear-groups", "--"] + list(command)


class ScratchTest(unittest.TestCase):
    """Each test runs in a fresh folder that any user may enter."""

    def setUp(self):
        self.new_folder()

    def new_folder(self):
        """Moves the test to another fresh folder, for one case of a table."""
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="tsca-process-"))
        os.chmod(self.folder, 0o777)
        self.addCleanup(self._remove)

    def _remove(self):
        for path in self.folder.rglob("*"):
            if not path.is_symlink():
                os.chmod(path, stat.S_IRWXU)
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return self.folder / name

    def put_sample(self, name="tscainv.dat"):
        shutil.copy(SAMPLE, self.path(name))
        os.chmod(self.path(name), 0o644)

    def peak_kib(self, command):
        """Runs `command` in the folder, its outputs dropped: its exit status
        and its own peak resident size in KiB, as the kernel counted it."""
        process = subprocess.Popen(command, cwd=self.folder, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        error = process.stderr.read()
        process.stderr.close()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        return process.returncode, usage.ru_maxrss, error

    def run_in_folder(self, command, stdin=b"", timeout=60, env=None):
        return subprocess.run(command, cwd=self.folder, input=stdin,
                              capture_output=True, timeout=timeout, env=env)
