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


def nothing(maps_dir, name):
    return ""


# Why each tile failed, as standard error says it.
SERVER_ERROR = ("wget ended with status 8: the server answered with an error, such as "
                "404 Not Found or 500 Internal Server Error, or with a redirect, which is not "
                "followed without --allow-redirects")
NO_NETWORK = ("wget ended with status 4: a network failure (the server or the proxy cannot "
              "be reached)")
# What is no GIF is fetched once more, then given up before the converter.
NOT_WHOLE = ("the image fetched twice was not one whole GIF (joined from two downloads, cut "
             "short, or with more after its end)")

# edition, service arguments (None: no service at all), what each tile
# prints, why it failed, the (kind, status) of each tile's requests.
CASES = [
    ("direct", ["--mode", "404"], download_problem, "fetching the image: " + SERVER_ERROR,
     [("agent", 404)]),
    ("direct", ["--mode", "500"], download_problem, "fetching the image: " + SERVER_ERROR,
     [("agent", 500)]),
    ("direct", ["--mode", "garbage"], nothing, NOT_WHOLE, [("agent", 200)] * 2),
    ("direct", None, download_problem, "fetching the image: " + NO_NETWORK, []),
    ("scrape", ["--mode", "404"], download_problem, "fetching the map page: " + SERVER_ERROR,
     [("page", 404)]),
    ("scrape", ["--mode", "500"], download_problem, "fetching the map page: " + SERVER_ERROR,
     [("page", 500)]),
    ("scrape", ["--mode", "404", "--scope", "images"], no_gif,
     "fetching the image: " + SERVER_ERROR, [("page", 200), ("image", 404)]),
    ("scrape", ["--mode", "500", "--scope", "images"], no_gif,
     "fetching the image: " + SERVER_ERROR, [("page", 200), ("image", 500)]),
    ("scrape", ["--mode", "garbage"], nothing, NOT_WHOLE,
     [("page", 200), ("image", 200)] * 2),
    ("scrape", None, download_problem, "fetching the map page: " + NO_NETWORK, []),
    # A redirect to another host is not followed without --allow-redirects.
    ("direct", ["--mode", "redirect-elsewhere"], download_problem,
     "fetching the image: " + SERVER_ERROR, [("agent", 302)]),
    ("scrape", ["--mode", "redirect-elsewhere"], no_gif,
     "fetching the image: " + SERVER_ERROR, [("page", 200), ("image", 302)]),
]


def reasons(names, reason):
    return "".join("tilegrab: tile %s failed: %s\n" % (name, reason) for name in names)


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
        for edition_name, service_args, message, reason, per_tile in CASES:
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
                # A failed download leaves no GIF, empty, partial or garbage.
                self.assertEqual(run.files(), sorted(["maps.txt", support.LOCK]))
                self.assertEqual(run.stderr, reasons(names, reason))
                # One try per request: wget does not retry these answers
                # (tilegrab fetches what is no GIF once more).
                self.assertEqual([(r["kind"], r["status"]) for r in requests], per_tile * 2)


class AllowedRedirectsTest(unittest.TestCase):
    """With --allow-redirects wget follows an image's redirect to another
    host, and the tiles are fetched from there."""

    def test_images_redirected_elsewhere_are_fetched(self):
        for edition_name in ("direct", "scrape"):
            with self.subTest(edition=edition_name):
                edition = EDITIONS[edition_name]
                work = support.workdir(self)
                tools = support.Tools(work)
                names = [grid.tile_name(edition, SCALE, lat, lon)
                         for lat, lon in grid.tiles(edition, *BORDERS, SCALE)]
                with support.MapService(work, "--image-host", support.IMAGE_HOST,
                                        "--mode", "redirect-elsewhere") as service:
                    run = support.run_tilegrab(
                        edition_name, tools, service.proxy, work,
                        support.border_args(BORDERS, SCALE) + EXTRA + ["--allow-redirects"])
                    requests = service.requests()
                self.assertEqual(run.status, 0, run.stdout + run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertEqual(len(run.read("maps.txt").splitlines()), len(names))
                images = [(r["status"], r["host"]) for r in requests if r["kind"] != "page"]
                self.assertEqual(images, [(302, support.AGENT_HOST if edition_name == "direct"
                                           else support.IMAGE_HOST),
                                          (200, routes.REDIRECT_HOST)] * len(names))


class PngFromBeforeTest(unittest.TestCase):
    """A PNG left from an earlier run is no proof that this run converted
    the tile: when the service sends what is no GIF, the old PNG stays and
    gets no line."""

    def test_unconverted_tile_keeps_its_old_png_unindexed(self):
        for edition_name in ("direct", "scrape"):
            with self.subTest(edition=edition_name):
                edition = EDITIONS[edition_name]
                work = support.workdir(self)
                tools = support.Tools(work)
                names = [grid.tile_name(edition, SCALE, lat, lon)
                         for lat, lon in grid.tiles(edition, *BORDERS, SCALE)]
                os.mkdir(os.path.join(work, "maps"))
                earlier = os.path.join(work, "maps", names[0] + ".png")
                with open(earlier, "wb") as f:
                    f.write(b"an earlier PNG")
                with support.MapService(work, "--image-host", support.IMAGE_HOST,
                                        "--mode", "garbage") as service:
                    run = support.run_tilegrab(edition_name, tools, service.proxy, work,
                                               support.border_args(BORDERS, SCALE) + EXTRA)
                self.assertEqual(run.status, 127, run.stdout + run.stderr)
                self.assertEqual(run.read("maps.txt"), b"")
                self.assertEqual(run.read(names[0] + ".png"), b"an earlier PNG")
                self.assertEqual(run.stderr, reasons(names, NOT_WHOLE))
                # Nothing reached the converter.
                for name in names:
                    self.assertNotIn(no_png(run.maps_dir, name), run.stdout)


class WgetMissingTest(unittest.TestCase):
    def test_wget_not_on_path(self):
        for edition_name, cant_execute in (("direct", "Can't execute wget.\n"),
                                           ("scrape", "*** Can't execute wget.\n")):
            with self.subTest(edition=edition_name):
                edition = EDITIONS[edition_name]
                work = support.workdir(self)
                tools = support.Tools(work)
                tools.path = tools.bin  # gif2png only
                run = support.run_tilegrab(edition_name, tools, "http://127.0.0.1:9", work,
                                           support.border_args(BORDERS, SCALE) + EXTRA)
                names = [grid.tile_name(edition, SCALE, lat, lon)
                         for lat, lon in grid.tiles(edition, *BORDERS, SCALE)]
                self.assertTrue(names)
                # Found missing before the first download, as a wget that
                # cannot be started.
                self.assertEqual(run.status, 2, run.stdout + run.stderr)
                self.assertTrue(run.stdout.endswith(cant_execute), run.stdout)
                self.assertEqual(run.stderr, "tilegrab: wget was not found on "
                                 "PATH (or is not executable); install it or "
                                 "add its directory to PATH.\n")
                self.assertEqual(run.files(), sorted(["maps.txt", support.LOCK]))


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
