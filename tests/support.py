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


# A /dev of the program's own: a tmpfs with the few devices the suites name,
# made anew for each run, so that whatever the program does to a path it is
# given there touches none of the machine's.
_OWN_DEVICES = (
    "mount -t tmpfs -o mode=755 tsca-devices /dev"
    " && mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/zero c 1 5"
    " && mknod -m 666 /dev/full c 1 7 && mknod -m 666 /dev/urandom c 1 9"
    " && ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/0 /dev/stdin"
    " && ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd/2 /dev/stderr"
    # faketime's semaphores
    " && mkdir /dev/shm && mount -t tmpfs -o mode=1777 tsca-shm /dev/shm"
    ' && exec "$@"')


def own_devices(command):
    """`command` for a program that may be handed device paths (/dev/stdout,
    /dev/full, /dev/null) as outputs: as root, which may remove or replace
    any of them, in a mount namespace of its own whose /dev is its own; as
    another user, whom the permission bits keep off the machine's, as it is."""
    if os.geteuid() != 0:
        return list(command)
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", _OWN_DEVICES, "sh",
            *command]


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

    def assert_sample_converted(self, result):
        """That the run `result` converted the sample in the folder to the
        golden library and summary; the summary's bytes."""
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.path("tsca.hpj").read_bytes(), GOLDEN_LIBRARY)
        summary = self.path("tsca.txt").read_bytes()
        self.assertEqual(summary_without_date(summary), summary_without_date(GOLDEN_SUMMARY))
        return summary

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
