"""Shared pieces of the end-to-end tests: the map service as a child
process, the real wget and gif2png on PATH, and tilegrab runs.

Everything is bounded in time: the service stops itself after
SERVICE_MAX_SECONDS, and every wait has a timeout.
"""

import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAPSERVICE = os.path.join(ROOT, "tools", "mapservice", "mapservice.py")
sys.path.insert(0, os.path.join(ROOT, "tools", "mapservice"))
sys.path.insert(0, os.path.join(ROOT, "tests", "blackbox"))

import harness  # noqa: E402 (found through the path above)

SERVICE_MAX_SECONDS = 240
START_TIMEOUT = 15
RUN_TIMEOUT = 120

AGENT_HOST = os.environ.get("TILEGRAB_AGENT_HOST", "agent.example.com")
AGENT_ID = os.environ.get("TILEGRAB_AGENT_ID", "8KPdW.")
PAGE_HOST = os.environ.get("TILEGRAB_PAGE_HOST", "maps.example.com")
IMAGE_HOST = os.environ.get("TILEGRAB_IMAGE_HOST", "img.example.com")

DOWNLOAD_PROBLEM = harness.DOWNLOAD_PROBLEM.decode()
# The file each run locks in the maps directory, left in place.
LOCK = ".tilegrab.lock"


def expected_output(edition, maps_dir, borders, scale, announced, tiles_output, failcount):
    """All that a border-mode run in decimal degrees prints."""
    slat, slon, elat, elon = borders
    actual = edition.actual_scale(scale)
    report = ("with requested scale=%i and actual scale=%i \n" % (scale, actual)
              if edition.name == "direct" else
              "with requested scale=%i and actual scale=%i\n" % (scale, scale))
    return ("Coordinate format set to DD.dddd\n"
            "Downloading in directory: %s/  maps which cover area between borders:\n"
            "  Start Latitude=%.3f,  Start Longitude=%.3f End Latitude=%.3f End Longitude=%.3f    "
            "%s"
            "You are about to download about %i file(s).\n"
            "You are violating the map servers copyright!\n"
            "Downloading files:\n"
            "%s"
            "\nFailcount: %i\n" % (maps_dir, slat, slon, elat, elon, report, announced,
                                   tiles_output, failcount))


def border_args(borders, scale):
    slat, slon, elat, elon = borders
    return ["-f", "Dd", "--start-lat", repr(slat), "--start-lon", repr(slon),
            "--end-lat", repr(elat), "--end-lon", repr(elon), "-sc", str(scale)]


class MapService:
    """The map service on a free loopback port, logging to a file."""

    def __init__(self, workdir, *args):
        self.log_path = os.path.join(workdir, "mapservice-%d.log" % id(self))
        self.args = list(args)
        self.process = None
        self.port = None

    def __enter__(self):
        self.process = subprocess.Popen(
            [sys.executable, MAPSERVICE, "--port", "0", "--log", self.log_path,
             "--max-seconds", str(SERVICE_MAX_SECONDS)] + self.args,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        line = read_line(self.process.stdout, START_TIMEOUT)
        prefix = b"mapservice listening on 127.0.0.1:"
        if not line.startswith(prefix):
            self.stop()
            raise RuntimeError("map service did not start: %r %r" % (line, self.process.stderr.read()))
        self.port = int(line[len(prefix):])
        return self

    def __exit__(self, *exc):
        self.stop()

    @property
    def proxy(self):
        return "http://127.0.0.1:%d" % self.port

    def stop(self):
        """Stops the service with SIGTERM; returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode

    def requests(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log]


def read_line(stream, timeout):
    """One line from a pipe, or b"" when none comes within the timeout."""
    deadline = time.monotonic() + timeout
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 1)
        if not chunk:
            break
        data += chunk
    return data.rstrip(b"\n")


def closed_port():
    """A loopback port that nothing listens on."""
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def program(edition):
    """The command that starts an edition, emulator included."""
    return harness.program(edition)


class Tools:
    """A PATH that starts with a directory holding the project's gif2png
    and finds the machine's real wget.  The gif2png is the tree's own
    (TILEGRAB_TOOLS_DIR, ready to start), or the program `gif2png` names,
    which is put on PATH as harness.put_on_path puts it."""

    def __init__(self, workdir, gif2png=None):
        wget = shutil.which("wget")
        if not wget:
            raise RuntimeError("wget is not on PATH: the end-to-end tests need the real wget "
                               "(Debian package wget; `make deps` installs it)")
        self.bin = os.path.join(workdir, "bin")
        os.mkdir(self.bin)
        if gif2png:
            harness.put_on_path(self.bin, gif2png)
        else:
            tools_dir = os.environ.get("TILEGRAB_TOOLS_DIR", "")
            gif2png = os.path.join(tools_dir, "gif2png")
            if not os.access(gif2png, os.X_OK):
                raise RuntimeError("no gif2png in TILEGRAB_TOOLS_DIR (%r): build the project's "
                                   "tools first" % tools_dir)
            os.symlink(os.path.abspath(gif2png), os.path.join(self.bin, "gif2png"))
        self.path = self.bin + os.pathsep + os.environ.get("PATH", "")
        # An empty wget configuration, so that nobody's ~/.wgetrc plays in.
        self.wgetrc = os.path.join(workdir, "wgetrc")
        open(self.wgetrc, "w").close()

    def env(self, proxy):
        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("http_proxy", "https_proxy", "no_proxy", "all_proxy")}
        env.update(PATH=self.path, WGETRC=self.wgetrc, http_proxy=proxy, LC_ALL="C")
        return env


class Run:
    def __init__(self, completed, maps_dir):
        self.status = completed.returncode
        self.stdout = completed.stdout.decode("utf-8", "replace")
        self.stderr = completed.stderr.decode("utf-8", "replace")
        self.maps_dir = maps_dir

    def files(self):
        return sorted(os.listdir(self.maps_dir)) if os.path.isdir(self.maps_dir) else []

    def read(self, name):
        with open(os.path.join(self.maps_dir, name), "rb") as f:
            return f.read()


def run_tilegrab(edition, tools, proxy, workdir, args, timeout=RUN_TIMEOUT, maps_dir=None):
    """Runs one edition in workdir with its maps in workdir/maps, or in the
    maps directory given as it stands (relative to workdir)."""
    given = maps_dir or os.path.join(workdir, "maps")
    command = program(edition) + list(args) + ["-md", given]
    completed = subprocess.run(command, cwd=workdir, env=tools.env(proxy), timeout=timeout,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               stdin=subprocess.DEVNULL)
    return Run(completed, os.path.join(workdir, given))


def workdir(test):
    """A temporary directory removed after the test."""
    directory = tempfile.mkdtemp(prefix="tilegrab-e2e-")
    test.addCleanup(shutil.rmtree, directory, True)
    return directory
