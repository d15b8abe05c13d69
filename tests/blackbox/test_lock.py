"""A run holds its maps directory for itself: a second run on the same
directory is refused before it fetches anything, and a run that is killed
leaves no lock behind."""
import fcntl
import os
import signal
import subprocess
import unittest

from doubles import Run
from harness import EDITIONS, NOTATION_DD, TIMEOUT, border_header
from test_fetch import DIRECT_TILES, GRID, LOCK, PAGE, SIGNATURE, direct_line

# What a refused run prints on standard output: the planning up to the
# coordinate line, as any run does.
PLANNED = (NOTATION_DD + border_header() +
           b"  Start Latitude=47.000,  Start Longitude=1.000 End "
           b"Latitude=47.250 End Longitude=1.500    ")
IN_USE = (b"tilegrab: maps/ is in use by another tilegrab run (it holds "
          b"maps/.tilegrab.lock); wait for that run to end or choose another "
          b"maps directory with -md.\n")
IN_USE_STATUS = 21


def args_of(edition):
    return GRID + (["-si", SIGNATURE] if edition == "scrape" else [])


def finish(run, edition, args):
    """(stdout, stderr, exit status) of a run that is let end."""
    proc = run.start(edition, args, stderr=subprocess.PIPE)
    out, err = proc.communicate(timeout=TIMEOUT)
    return out, err, proc.returncode


def wget_calls(run):
    return [p for p, _ in run.calls()].count("wget")


def terminate(proc):
    """Ends a run that is still going; it ends its download with it."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        proc.communicate(timeout=TIMEOUT)


def kill_pid(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class MapsDirectoryLock(unittest.TestCase):
    def test_directory_held_elsewhere(self):
        run = Run(self)
        os.mkdir(run.path("maps"))
        fd = os.open(run.path("maps", LOCK), os.O_RDWR | os.O_CREAT)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            out, err, status = finish(run, "direct", GRID)
        finally:
            os.close(fd)
        self.assertEqual(status, IN_USE_STATUS, out)
        self.assertEqual(out, PLANNED)
        self.assertEqual(err, IN_USE)
        self.assertEqual(run.calls(), [])
        # Once the holder is gone, the directory is free again.
        out, err, status = finish(run, "direct", GRID)
        self.assertEqual(status, 0, out + err)
        self.assertEqual(err, b"")

    def test_second_run_while_the_first_fetches(self):
        for edition in EDITIONS:
            with self.subTest(edition):
                run = Run(self)
                run.page(PAGE)
                # The first run's first download outlasts the test.
                run.env["TG_WGET_SLEEP"] = "600"
                first = run.start(edition, args_of(edition))
                self.addCleanup(terminate, first)
                run.wait_for(lambda: wget_calls(run) == 1)
                out, err, status = finish(run, edition, args_of(edition))
                self.assertEqual(status, IN_USE_STATUS, out)
                # The scrape edition tells of the signature first.
                self.assertTrue(out.endswith(PLANNED), out)
                self.assertEqual(err, IN_USE)
                self.assertEqual(wget_calls(run), 1)
                # Another directory is another run's to have.
                out, err, status = finish(run, edition,
                                          args_of(edition) + ["-md", "other"])
                self.assertEqual(status, 0, out + err)
                terminate(first)
                self.assertEqual(first.returncode, 128 + signal.SIGTERM)

    def test_killed_run_leaves_no_lock(self):
        run = Run(self)
        run.env["TG_WGET_SLEEP"] = "600"
        first = run.start("direct", GRID)
        self.addCleanup(terminate, first)
        run.wait_for(lambda: wget_calls(run) == 1)
        orphan = run.pids()[0]
        self.addCleanup(kill_pid, orphan)
        first.kill()
        first.wait(timeout=TIMEOUT)
        # Its wget outlives it and still has the output pipe.
        first.stdout.close()
        # The download it left running holds no lock either.
        out, err, status = finish(run, "direct", GRID)
        self.assertEqual(status, 0, out + err)
        self.assertEqual(run.index(), b"".join(
            direct_line(*tile) for tile in DIRECT_TILES))

    def test_lock_that_cannot_be_taken(self):
        # No file can be locked where a directory of its name stands: the
        # run says so and goes on under the lock of the maps directory
        # itself, which still keeps a second run out.
        run = Run(self)
        os.makedirs(run.path("maps", LOCK))
        out, err, status = finish(run, "direct", GRID)
        self.assertEqual(status, 0, out + err)
        self.assertEqual(err, (
            b"tilegrab: can't lock maps/.tilegrab.lock (Is a directory); "
            b"going on under the lock of maps/ itself, which runs of earlier "
            b"tilegrab versions do not see.\n"))
        self.assertEqual(run.index(), b"".join(
            direct_line(*tile) for tile in DIRECT_TILES))
        run.env["TG_WGET_SLEEP"] = "600"
        first = run.start("direct", GRID)
        self.addCleanup(terminate, first)
        run.wait_for(lambda: wget_calls(run) == 3)
        out, err, status = finish(run, "direct", GRID)
        self.assertEqual(status, IN_USE_STATUS, out + err)
        self.assertEqual(err, IN_USE)
        self.assertEqual(wget_calls(run), 3)


if __name__ == "__main__":
    unittest.main()
