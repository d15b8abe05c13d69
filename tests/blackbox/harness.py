"""Shared helpers of the black-box tests: running a built tilegrab.

The programs come from the environment that ctest sets: TILEGRAB_DIRECT and
TILEGRAB_SCRAPE name the two editions, TILEGRAB_EMULATOR (when set) is put
in front of every command, for cross builds run under qemu-user,
TILEGRAB_TOOLS_DIR names the companion tools, and the build's host
settings come as TILEGRAB_AGENT_HOST, TILEGRAB_AGENT_ID, TILEGRAB_PAGE_HOST
and TILEGRAB_IMAGE_HOST.
"""
import os
import shlex
import shutil
import subprocess
import tempfile

EDITIONS = ("direct", "scrape")
PROGRAM_VARIABLES = {"direct": "TILEGRAB_DIRECT", "scrape": "TILEGRAB_SCRAPE"}
TIMEOUT = 120  # seconds; only a hung run gets near it


def emulator():
    """The words that start a program of the build under test: empty
    natively, qemu-user for a cross build."""
    return shlex.split(os.environ.get("TILEGRAB_EMULATOR", ""))


def program(edition):
    """The command that starts an edition, emulator included."""
    variable = PROGRAM_VARIABLES[edition]
    path = os.environ.get(variable)
    if not path:
        raise RuntimeError(variable + " is not set; run the tests through "
                           "ctest")
    return emulator() + [path]


def put_on_path(bin_dir, path):
    """Makes the built program `path` startable by its name from bin_dir,
    as tilegrab starts its companion programs: a link natively, a script
    that starts it under the emulator in a cross build (the programs
    tilegrab starts cannot be foreign ones)."""
    name = os.path.join(bin_dir, os.path.basename(path))
    words = emulator()
    if not words:
        os.symlink(os.path.abspath(path), name)
        return
    with open(name, "w", encoding="utf-8") as script:
        script.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(
            shlex.quote(word) for word in words + [os.path.abspath(path)]))
    os.chmod(name, 0o755)


def run_tilegrab(edition, args, cwd=None, env=None, timeout=TIMEOUT):
    """Runs an edition with `args`; returns (stdout bytes, exit status).

    With env None the run inherits the test's environment."""
    proc = subprocess.run(program(edition) + list(args), cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          timeout=timeout, check=False)
    return proc.stdout, proc.returncode


def scratch_dir(test):
    """A fresh directory, removed when `test` ends."""
    path = tempfile.mkdtemp(prefix="tilegrab-bb-")
    test.addCleanup(shutil.rmtree, path, True)
    return path


def no_programs_env(test):
    """An environment whose PATH is an empty directory: for runs that must
    never start a program."""
    empty = os.path.join(scratch_dir(test), "empty-bin")
    os.mkdir(empty)
    return {"PATH": empty}


def tools_dir():
    return os.environ.get("TILEGRAB_TOOLS_DIR", "")


def read_source(name):
    """A file of the source tree, by its path from the tree's top."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(top, name), encoding="utf-8") as f:
        return f.read()


def build_setting(name):
    """A setting the programs were built with ("TILEGRAB_PAGE_HOST",
    "TILEGRAB_AGENT_ID", ...), as ctest passes it from the build."""
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(name + " is not set; run the tests through ctest")
    return value


def run_isolated(test, edition, args):
    """Runs an edition in a fresh working directory with a PATH that holds
    no program; returns (stdout bytes, exit status, working directory)."""
    cwd = os.path.join(scratch_dir(test), "work")
    os.mkdir(cwd)
    out, status = run_tilegrab(edition, args, cwd=cwd,
                               env=no_programs_env(test))
    return out, status, cwd


# Texts that many runs print.
DOWNLOAD_PROBLEM = (
    b"Download problem. If you need use proxy run Console (terminal) "
    b"and enter:\n"
    b"  export http_proxy=http://proxy.example.com:<port number>\n"
    b" then run tilegrab\n"
    b" Example:\n"
    b"# export http_proxy=http://proxy.example.org:8080\n"
    b"# tilegrab\n")
NOTATION_MM = b"Coordinate format set to DD.MMmm\n"
NOTATION_DD = b"Coordinate format set to DD.dddd\n"
ANNOUNCEMENT = (b"You are about to download about %d file(s).\n"
                b"You are violating the map servers copyright!\n"
                b"Downloading files:\n")


def border_header(maps_dir=b"maps/"):
    return (b"Downloading in directory: " + maps_dir +
            b"  maps which cover area between borders:\n")


def centre_header(size, maps_dir=b"maps/"):
    return (b"Downloading in directory: " + maps_dir +
            b"  maps which cover area: " + size + b"km. with Centralpoint:\n")


def scale_report(edition, snapped, actual):
    """The report that continues the coordinate line."""
    if edition == "direct":
        return b"with requested scale=%d and actual scale=%d \n" % (snapped,
                                                                   actual)
    return b"with requested scale=%d and actual scale=%d\n" % (snapped,
                                                              snapped)
