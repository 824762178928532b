"""An Xvfb of the tests' own, optionally with openbox, and the X tools that
find, measure and close windows on it."""

import os
import socket
import subprocess
import tempfile
import threading
import time

SCREEN = (1024, 768)


# Generous: a deadline only costs time when something never happens, and
# programs built with the sanitizers start slowly on a loaded machine.
def wait_for(predicate, timeout=60.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def listening_display(first):
    """A socket listening on the loopback address as X display `first` or
    the next free one of a hundred, and that display's name."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    for number in range(first, first + 100):
        try:
            listener.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    listener.listen(8)
    return listener, f"127.0.0.1:{number}"


class SilentDisplay:
    """A display that accepts connections on the loopback address and never
    answers them, as a hung X server does."""

    def __init__(self):
        self.socket, self.display = listening_display(150)

    def close(self):
        self.socket.close()


class OneShotDisplay:
    """A display on the loopback address that passes the first connection
    on to a real X server and refuses every later one: a display that
    answers tsca's check and is gone when the program itself starts."""

    def __init__(self, server):
        self.target = f"/tmp/.X11-unix/X{server.display.lstrip(':')}"
        self.socket, self.display = listening_display(250)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        first = True
        while True:
            try:
                client, _ = self.socket.accept()
            except OSError:
                return
            if not first:
                client.close()
                continue
            first = False
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.target)
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def close(self):
        self.socket.close()


class MapWatch:
    """Records the windows mapped on a display from now on, with their
    sizes, so that a test can tell a window appeared even after it closed."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.output = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # xev gives no sign that it listens: a window of its own, mapped
        # once it is, shows that it does when its map is heard, and is left
        # out of what was mapped.
        probe = subprocess.Popen(["stdbuf", "-oL", "xev", "-name", "tsca-map-probe",
                                  "-geometry", "1x1"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            first = probe.stdout.readline().decode().replace(",", " ").split()
            self.probe = first[first.index("Outer") + 3]

            # Mapped again until heard: a map before xev listened is lost.
            # A window manager maps its frame instead, and is heard taking
            # the window into it.
            def heard():
                if self.probe in "".join(self.output):
                    return True
                for action in ("windowunmap", "windowmap"):
                    subprocess.run(["xdotool", action, "--sync", self.probe], env=env,
                                   capture_output=True, timeout=30)
                return False

            wait_for(heard, timeout=30, what="xev to listen")
        finally:
            probe.terminate()
            probe.communicate(timeout=30)

    def _read(self):
        for line in iter(self.process.stdout.readline, b""):
            self.output.append(line.decode())

    def mapped_sizes(self):
        """Stops watching; the sizes (width, height) of the windows mapped."""
        self.process.terminate()
        self.process.wait(timeout=30)
        self.reader.join(timeout=30)
        output = "".join(self.output)
        sizes, mapped = {}, []

        def last_window(words):
            return words[len(words) - words[::-1].index("window")]

        # The probe, and the frame a window manager put it in.
        probes = {self.probe}
        for event in output.split("\n\n"):
            words = event.replace(",", " ").split()
            if event.startswith("CreateNotify") and "width" in words:
                sizes[last_window(words)] = (int(words[words.index("width") + 1]),
                                             int(words[words.index("height") + 1]))
            elif event.startswith("MapNotify"):
                mapped.append(last_window(words))
            elif event.startswith("ReparentNotify") and last_window(words) == self.probe:
                probes.add(words[words.index("parent") + 1])
        return [sizes[w] for w in mapped if w in sizes and w not in probes]


class XServer:
    """An Xvfb of its own, on the display number it picks itself. Create it,
    register stop() for clean-up, then start(): whatever start() got going
    is stopped even when a later step of it fails."""

    def __init__(self, window_manager, close_window=None):
        self.close_window = close_window
        self.want_window_manager = window_manager
        self.xvfb = None
        self.window_manager = None

    def start(self):
        read_end, write_end = os.pipe()
        # Its output goes nowhere near the test runner's pipes, which a
        # server left behind would hold open.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number
        # However loaded the machine, the display check must not give up on
        # a server that is there: the tests rely on seeing the window.
        self.env = dict(os.environ, DISPLAY=self.display, TSCA_DISPLAY_PROBE_MS="60000")
        self.env.pop("QT_QPA_PLATFORM", None)
        if self.want_window_manager:
            self.start_window_manager()

    def start_window_manager(self):
        """openbox, ready to manage windows. On a loaded machine (the
        sanitizer suite beside other tests) its start has taken over 15 s,
        and it has exited with status 1 now and then: it is started again
        (taking over from whatever held the screen) before the test gives
        up, with what it said."""
        said = ""
        for attempt in range(3):
            with tempfile.TemporaryFile() as log:
                self.window_manager = subprocess.Popen(
                    ["openbox", "--sm-disable"] + (["--replace"] if attempt else []),
                    env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)

                # A window mapped while openbox starts up is adopted unfocused.
                def ready():
                    return (self.window_manager.poll() is not None or
                            b"window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
                wait_for(ready, what="openbox")
                if self.window_manager.poll() is None:
                    return
                log.seek(0)
                said = log.read().decode(errors="replace")
        raise AssertionError(f"openbox exited with {self.window_manager.returncode}: {said}")

    def x(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True,
                              timeout=30).stdout

    def windows_named(self, name):
        """Visible windows whose name is exactly `name` (search ignores case)."""
        found = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}$")
        return [w for w in found.split()
                if self.x("xdotool", "getwindowname", w).rstrip(b"\n") == name.encode()]

    def outer_geometry(self, window):
        """Left, top, width, height of the window with its frame."""
        info = {}
        for line in self.x("xwininfo", "-id", window).decode().splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        extents = self.x("xprop", "-id", window, "_NET_FRAME_EXTENTS").decode()
        left = right = top = bottom = 0
        if "=" in extents:
            left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        return (int(info["Absolute upper-left X"]) - left,
                int(info["Absolute upper-left Y"]) - top,
                int(info["Width"]) + left + right,
                int(info["Height"]) + top + bottom)

    def close(self, window, process):
        """Closes `window` as a user would, until `process` has ended."""
        if self.window_manager:
            self.x("wmctrl", "-i", "-c", window.decode())
            return
        # Without a window manager Qt at times drops the first close request
        # that follows a message box; a user would click again, and so do we.
        for _ in range(5):
            self.x(self.close_window, window.decode())
            try:
                process.wait(timeout=2)
                return
            except subprocess.TimeoutExpired:
                pass

    def stop(self):
        for process in (self.window_manager, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


