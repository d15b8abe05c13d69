"""Both editions against a map service that fails: every tile is counted
as failed, nothing enters the map index, and the run ends with 127."""

import os
import signal
import subprocess
import time
import unittest

import support  # first: it puts the map service's modules on the path
import grid
import routes

SCALE = 300000
BORDERS = (47.0, 8.0, 47.1, 8.5)   # one row of two tiles in either edition
# Retries would only slow the failures down.
EXTRA = ["-p", "-c", "--waitretry=0"]
EXTRA_OUTPUT = "\n Additional parameter to WGET: --waitretry=0 \n"
EDITIONS = {"direct": grid.DIRECT, "scrape": grid.SCRAPE}


def no_png(maps_dir, name):
    return ("*** No %s/%s.png after the conversion; check that gif2png is installed and can "
            "read and write the maps directory.\n" % (maps_dir, name))


def no_gif(maps_dir, name):
    return "Error Can't download gif file (%s.gif) to target directoy (%s/)\n" % (name, maps_dir)


def download_problem(maps_dir, name):
    return support.DOWNLOAD_PROBLEM


# edition, service arguments (None: no service at all), what each tile
# prints, the (kind, status) of each tile's requests.
CASES = [
    ("direct", ["--mode", "404"], download_problem, [("agent", 404)]),
    ("direct", ["--mode", "500"], download_problem, [("agent", 500)]),
    ("direct", ["--mode", "garbage"], no_png, [("agent", 200)]),
    ("direct", None, download_problem, []),
    ("scrape", ["--mode", "404"], download_problem, [("page", 404)]),
    ("scrape", ["--mode", "500"], download_problem, [("page", 500)]),
    ("scrape", ["--mode", "404", "--scope", "images"], no_gif, [("page", 200), ("image", 404)]),
    ("scrape", ["--mode", "500", "--scope", "images"], no_gif, [("page", 200), ("image", 500)]),
    ("scrape", ["--mode", "garbage"], no_png, [("page", 200), ("image", 200)]),
    ("scrape", None, download_problem, []),
]


class FailingServiceTest(unittest.TestCase):
    def run_case(self, edition_name, service_args):
        work = support.workdir(self)
        tools = support.Tools(work)
        args = support.border_args(BORDERS, SCALE) + EXTRA
        if service_args is None:
            proxy = "http://127.0.0.1:%d" % support.closed_port()
            return support.run_tilegrab(edition_name, tools, proxy, work, args), []
        with support.MapService(work, "--image-host", support.IMAGE_HOST, *service_args) as service:
            run = support.run_tilegrab(edition_name, tools, service.proxy, work, args)
            return run, service.requests()

    def test_every_tile_fails(self):
        for edition_name, service_args, message, per_tile in CASES:
            with self.subTest(edition=edition_name, service=service_args or "down"):
                edition = EDITIONS[edition_name]
                run, requests = self.run_case(edition_name, service_args)
                names = [grid.tile_name(edition, SCALE, lat, lon)
                         for lat, lon in grid.tiles(edition, *BORDERS, SCALE)]
                self.assertEqual(len(names), 2)
                self.assertEqual(run.status, 127, run.stdout + run.stderr)
                self.assertEqual(run.stdout, EXTRA_OUTPUT + support.expected_output(
                    edition, run.maps_dir, BORDERS, SCALE,
                    grid.announced(edition, *BORDERS, SCALE),
                    "".join(message(run.maps_dir, name) for name in names), 2))
                self.assertEqual(run.read("maps.txt"), b"")
                # What wget leaves of a failed download may stay, and no more.
                allowed = {"maps.txt", support.LOCK} | {name + ".gif" for name in names}
                self.assertLessEqual(set(run.files()), allowed)
                if message is no_png:
                    # gif2png keeps what it could not convert.
                    for name in names:
                        self.assertEqual(run.read(name + ".gif"), routes.GARBAGE)
                # One try per request: wget does not retry these answers.
                self.assertEqual([(r["kind"], r["status"]) for r in requests], per_tile * 2)


def processes_naming(text):
    """Pids of the processes whose command line holds text."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if text.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


class InterruptTest(unittest.TestCase):
    """A signal during a download with the real wget: the run ends at once
    with 128 + the signal, and takes its wget with it."""

    def test_signal_during_a_slow_download(self):
        for signum, status, said in ((signal.SIGINT, 130, "\n*** Interrupted.\n"),
                                     (signal.SIGTERM, 143, "\n*** Terminated.\n")):
            with self.subTest(signal=signum):
                work = support.workdir(self)
                tools = support.Tools(work)
                maps_dir = os.path.join(work, "maps")
                with support.MapService(work, "--mode", "slow", "--slow-seconds", "60") as service:
                    command = support.program("direct") + \
                        support.border_args(BORDERS, SCALE) + EXTRA + ["-md", maps_dir]
                    run = subprocess.Popen(command, cwd=work, env=tools.env(service.proxy),
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           stdin=subprocess.DEVNULL)
                    self.addCleanup(lambda p=run: p.poll() is None and p.kill())
                    deadline = time.monotonic() + 30
                    while not service.requests() and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertEqual(len(service.requests()), 1, "the download never started")
                    run.send_signal(signum)
                    out, _err = run.communicate(timeout=30)
                self.assertEqual(run.returncode, status)
                self.assertTrue(out.decode().endswith(said), out)
                self.assertNotIn(b"Failcount", out)
                with open(os.path.join(maps_dir, "maps.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"")
                self.assertEqual(processes_naming(maps_dir), [])


if __name__ == "__main__":
    unittest.main()
