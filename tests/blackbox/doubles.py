"""Runs the tilegrab programs against the test doubles of wget and gif2png.

Each Run gets its own scratch directory: the working directory of the run
(so the default maps directory "maps/" lands inside it), a bin directory
that is the whole PATH and holds only the doubles asked for, and the log
in which the doubles record every argument vector.
"""
import glob
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time

from harness import DOWNLOAD_PROBLEM, TIMEOUT, program, scratch_dir

# The run's private working directory inside the maps directory.
WORK_DIR = re.compile(r"(^|/)\.tilegrab-work-[A-Za-z0-9]{6}/")

DOUBLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                       "doubles")


def _known_start(file_size_limit=None):
    # A run started from a background job may inherit ignored signals,
    # which tilegrab rightly keeps ignoring; and the maps directory's mode
    # depends on the umask.
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGXFSZ):
        signal.signal(signum, signal.SIG_DFL)
    os.umask(0o022)
    if file_size_limit is not None:
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (file_size_limit, file_size_limit))


class Run:
    """One scratch directory; start() or run() tilegrab inside it.

    quick=True puts the quick doubles on PATH instead (doubles/quick:
    shell scripts that only succeed and log nothing), for runs of hundreds
    of tiles, which the scripted doubles would take minutes over."""

    def __init__(self, test, tools=("wget", "gif2png"), quick=False):
        self.dir = scratch_dir(test)
        self.bin = os.path.join(self.dir, "bin")
        self.cwd = os.path.join(self.dir, "work")
        os.mkdir(self.bin)
        os.mkdir(self.cwd)
        self.log = os.path.join(self.dir, "calls.log")
        self.stderr = b""
        self.env = {"PATH": self.bin, "TG_DOUBLES_LOG": self.log}
        # Bytes a file may grow to (ulimit -f), for the run and its
        # programs; None: no limit.
        self.file_size_limit = None
        for tool in tools:
            if quick:
                self.install_quick(tool)
            else:
                self.install(tool)

    def install(self, tool):
        """Puts a double first on PATH, run by this Python."""
        with open(os.path.join(DOUBLES, tool), encoding="utf-8") as f:
            body = f.read().split("\n", 1)[1]
        path = os.path.join(self.bin, tool)
        with open(path, "w", encoding="utf-8") as f:
            f.write("#!" + sys.executable + "\n" + body)
        os.chmod(path, 0o755)

    def install_quick(self, tool):
        path = os.path.join(self.bin, tool)
        shutil.copyfile(os.path.join(DOUBLES, "quick", tool), path)
        os.chmod(path, 0o755)

    def page(self, data):
        """The page that every download into tmp.htm delivers."""
        path = os.path.join(self.dir, "page.htm")
        with open(path, "wb") as f:
            f.write(data)
        self.env["TG_WGET_PAGE"] = path

    def path(self, *names):
        return os.path.join(self.cwd, *names)

    def work_path(self, name, maps="maps"):
        """`name` in the run's private working directory inside `maps`;
        None while there is no such file."""
        found = glob.glob(os.path.join(glob.escape(self.path(maps)),
                                       ".tilegrab-work-*", glob.escape(name)))
        return found[0] if found else None

    def start(self, edition, args, **streams):
        """Standard output and standard error are pipes, unless `streams`
        says otherwise."""
        streams.setdefault("stdout", subprocess.PIPE)
        streams.setdefault("stderr", subprocess.PIPE)
        return subprocess.Popen(program(edition) + list(args), cwd=self.cwd,
                                env=self.env, stdin=subprocess.DEVNULL,
                                preexec_fn=lambda: _known_start(
                                    self.file_size_limit), **streams)

    def run(self, edition, args):
        """(stdout bytes, exit status); standard error is kept in
        self.stderr."""
        proc = self.start(edition, args)
        out, self.stderr = proc.communicate(timeout=TIMEOUT)
        return out, proc.returncode

    def logged(self):
        """Every call the doubles logged, in order: its "prog", "args",
        "pid" and "cwd"."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def raw_calls(self):
        """[(program, [arguments])] in the order the doubles ran."""
        return [(c["prog"], c["args"]) for c in self.logged()]

    def calls(self):
        """raw_calls() with each file a program writes or converts named
        as it will lie in the maps directory: the programs run in the
        run's private working directory and get names within it; what the
        tests compare is which file in the maps directory a program works
        on."""
        return [(c["prog"], self._in_maps(c)) for c in self.logged()]

    def _in_maps(self, call):
        args = list(call["args"])
        work = call["cwd"]
        if not os.path.basename(work).startswith(".tilegrab-work-"):
            return [WORK_DIR.sub(r"\1", arg) for arg in args]
        maps = os.path.relpath(os.path.dirname(work), self.cwd)
        at = (args.index("-O") + 1 if call["prog"] == "wget" and
              "-O" in args[:-1] else len(args) - 1)
        name = args[at]
        args[at] = os.path.join(maps, name[2:] if name.startswith("./")
                                else name)
        return args

    def pids(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line)["pid"] for line in f]

    def index(self):
        with open(self.path("maps", "maps.txt"), "rb") as f:
            return f.read()

    def wait_for(self, ready):
        """Polls until ready() holds; fails the run after TIMEOUT."""
        deadline = time.monotonic() + TIMEOUT
        while not ready():
            if time.monotonic() > deadline:
                raise AssertionError("tilegrab never got there")
            time.sleep(0.01)


def after_announcement(out):
    """What a run printed after "Downloading files:\\n"."""
    marker = b"Downloading files:\n"
    assert out.count(marker) == 1, out
    return out.split(marker, 1)[1]


def download_problem():
    return DOWNLOAD_PROBLEM
