#!/usr/bin/env python3
"""Takes the README's screenshots from the real tsca under Xvfb and openbox:
the main window and the error box of a failed run; then the page in
headless Chromium, before and after a conversion.
Usage: scripts/screenshots.py [TSCA_BINARY [PAGE]]
       (default build/release/shell/tsca and build/web/web/tsca.html)"""

import pathlib
import shutil
import subprocess
import sys
import tempfile

TOP = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TOP / "tests"))
from xserver import XServer, wait_for  # noqa: E402

MARGIN = 12


def shoot(server, window, target):
    left, top, width, height = server.outer_geometry(window)
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{width + 2 * MARGIN}x{height + 2 * MARGIN}"
                    f"+{left - MARGIN}+{top - MARGIN}", "+repage", str(target)],
                   env=server.env, check=True)
    print(target)


def main():
    tsca = sys.argv[1] if len(sys.argv) > 1 else str(TOP / "build/release/shell/tsca")
    out = TOP / "docs" / "screenshots"
    out.mkdir(parents=True, exist_ok=True)
    folder = pathlib.Path(tempfile.mkdtemp(prefix="tsca-shots-"))
    shutil.copy(TOP / "examples" / "tscainv.dat", folder)
    (folder / "tsca.hpj").mkdir()  # a failure keeps the window up to be seen
    server = XServer(window_manager=True)
    process = None
    try:
        server.start()
        process = subprocess.Popen([tsca], cwd=folder, env=server.env,
                                   stderr=subprocess.DEVNULL)
        box = wait_for(lambda: server.windows_named("tsca"), what="error box")[0]
        shoot(server, box, out / "error-box.png")
        server.x("xdotool", "windowfocus", "--sync", box, "key", "Return")
        wait_for(lambda: not server.windows_named("tsca"), what="box to go")
        window = server.windows_named("TSCA")[0]
        shoot(server, window, out / "window.png")
        server.close(window, process)
        process.wait(timeout=30)
    finally:
        if process and process.poll() is None:
            process.kill()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    page = sys.argv[2] if len(sys.argv) > 2 else str(TOP / "build/web/web/tsca.html")
    subprocess.run(["node", str(TOP / "tests/web/screenshots.mjs"), page,
                    str(TOP / "examples" / "tscainv.dat"), str(out)], check=True)


if __name__ == "__main__":
    main()
