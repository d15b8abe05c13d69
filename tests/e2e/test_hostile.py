"""Both editions against a hostile or broken map service, with the real
wget and the project's gif2png: images of the wrong size, answers that
never end, a byte at a time or never come, an image cut short and
continued with another, junk after the image.  No tile is indexed that
is not the image asked for, no tile outlasts its --tile-timeout, and
nothing is left behind outside the maps directory.

The cases run side by side, each with its own service, so that the
slow ones take their seconds together."""

import concurrent.futures
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import support  # first: it puts the map service's modules on the path
import grid
import imagecheck
import routes

SCALE = 300000
BORDERS = (47.0, 8.0, 47.1, 8.5)   # one row of two tiles in either edition
TILE_TIMEOUT = 3
# What one tile may take: its --tile-timeout, the two seconds a stopped
# wget has before it is killed, and time to start the programs (under an
# emulator, too).
TILE_BOUND = TILE_TIMEOUT + 2 + 2.5
TRICKLE_SECONDS = "2"
# Retries would only slow the failures down.
EXTRA = ["-p", "-c", "--waitretry=0", "--tile-timeout", str(TILE_TIMEOUT)]
EXTRA_OUTPUT = "\n Additional parameter to WGET: --waitretry=0 \n"
EDITIONS = {"direct": grid.DIRECT, "scrape": grid.SCRAPE}
PARALLEL_CASES = 6


def download_problem(maps_dir, name):
    return support.DOWNLOAD_PROBLEM


def no_gif(maps_dir, name):
    # "directoy": the message's wording, kept as it stands.
    return "Error Can't download gif file (%s.gif) to target directoy (%s/)\n" % (name, maps_dir)


def nothing(maps_dir, name):
    return ""


def timed_out(what):
    return "fetching %s: the tile's time (--tile-timeout) ran out; wget was stopped" % what


def too_large(what, limit):
    return ("%s grew beyond %d bytes, more than a map service sends for one "
            "tile; wget was stopped" % (what, limit))


def wrong_size(side):
    wrong = side * 2 // 3
    return "the service sent a %dx%d image, not the %dx%d one asked for" % (
        wrong, wrong, side, side)


NOT_WHOLE = ("the image fetched twice was not one whole GIF (joined from two downloads, cut "
             "short, or with more after its end)")
PAGE_LIMIT = 1 << 20
IMAGE_LIMIT = 64 << 20

# edition, service arguments, what each failed tile prints on standard
# output, why it failed (None: the tiles are indexed).
CASES = [
    ("direct", ["--mode", "wrong-size"], nothing, wrong_size(1332)),
    ("scrape", ["--mode", "wrong-size"], nothing, wrong_size(900)),
    ("scrape", ["--mode", "endless-page"], download_problem, too_large("the map page", PAGE_LIMIT)),
    ("direct", ["--mode", "endless-image"], download_problem, too_large("the image", IMAGE_LIMIT)),
    ("scrape", ["--mode", "endless-image"], no_gif, too_large("the image", IMAGE_LIMIT)),
    ("direct", ["--mode", "trickle", "--slow-seconds", TRICKLE_SECONDS], download_problem,
     timed_out("the image")),
    ("scrape", ["--mode", "trickle", "--slow-seconds", TRICKLE_SECONDS], download_problem,
     timed_out("the map page")),
    ("scrape", ["--mode", "trickle", "--slow-seconds", TRICKLE_SECONDS, "--scope", "images"],
     no_gif, timed_out("the image")),
    ("direct", ["--mode", "silent"], download_problem, timed_out("the image")),
    ("scrape", ["--mode", "silent"], download_problem, timed_out("the map page")),
    ("scrape", ["--mode", "silent", "--scope", "images"], no_gif, timed_out("the image")),
    ("direct", ["--mode", "junk-after-trailer"], nothing, NOT_WHOLE),
    ("scrape", ["--mode", "junk-after-trailer"], nothing, NOT_WHOLE),
    ("direct", ["--mode", "spliced"], None, None),
    ("scrape", ["--mode", "spliced"], None, None),
]


def processes_using(directory):
    """Pids of the processes with the directory, or a path in it, among
    their arguments."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                args = f.read().decode("utf-8", "replace").split("\0")
        except OSError:
            continue
        if any(arg == directory or arg.startswith(directory + "/") for arg in args):
            found.append(int(pid))
    return found


class TimedRun:
    """A tilegrab run whose standard error lines are noted with the time
    each came, from the run's start."""

    def __init__(self, edition_name, tools, proxy, work):
        self.maps_dir = os.path.join(work, "maps")
        command = support.program(edition_name) + \
            support.border_args(BORDERS, SCALE) + EXTRA + ["-md", self.maps_dir]
        self.error_lines = []  # (seconds, line)
        start = time.monotonic()
        process = subprocess.Popen(command, cwd=work, env=tools.env(proxy),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL)
        reader = threading.Thread(target=self._read_errors, args=(process.stderr, start))
        reader.start()
        try:
            out = process.stdout.read()
            process.wait(timeout=support.RUN_TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            reader.join()
            process.stdout.close()
            process.stderr.close()
        self.seconds = time.monotonic() - start
        self.status = process.returncode
        self.stdout = out.decode("utf-8", "replace")
        self.stderr = "".join(line for _, line in self.error_lines)
        self.left_running = processes_using(self.maps_dir)

    def _read_errors(self, stream, start):
        for line in iter(stream.readline, b""):
            self.error_lines.append((time.monotonic() - start, line.decode("utf-8", "replace")))

    def files(self):
        """What the maps directory holds, hidden names included."""
        return sorted(os.listdir(self.maps_dir)) if os.path.isdir(self.maps_dir) else []

    def read(self, name):
        with open(os.path.join(self.maps_dir, name), "rb") as f:
            return f.read()


def run_case(edition_name, service_args):
    """The run, the requests the service saw and what the run's working
    directory holds besides the test's own files."""
    work = tempfile.mkdtemp(prefix="tilegrab-e2e-")
    try:
        tools = support.Tools(work)
        with support.MapService(work, "--image-host", support.IMAGE_HOST,
                                *service_args) as service:
            run = TimedRun(edition_name, tools, service.proxy, work)
            requests = service.requests()
        left = sorted(name for name in os.listdir(work)
                      if name not in ("bin", "wgetrc", "maps") and not name.startswith("mapservice-"))
        files = run.files()
        pictures = {name: run.read(name) for name in files if name.endswith(".png")}
        index = run.read("maps.txt") if "maps.txt" in files else None
        return run, requests, left, files, pictures, index
    finally:
        shutil.rmtree(work, True)


class HostileServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with concurrent.futures.ThreadPoolExecutor(PARALLEL_CASES) as pool:
            cls.results = list(pool.map(lambda case: run_case(case[0], case[1]), CASES))

    def test_no_wrong_tile_indexed_and_every_tile_bounded(self):
        for (edition_name, service_args, message, reason), result in zip(CASES, self.results):
            with self.subTest(edition=edition_name, service=" ".join(service_args)):
                self.check_case(edition_name, message, reason, *result)

    def check_case(self, edition_name, message, reason, run, requests, left, files, pictures,
                   index):
        edition = EDITIONS[edition_name]
        tiles = grid.tiles(edition, *BORDERS, SCALE)
        names = [grid.tile_name(edition, SCALE, lat, lon) for lat, lon in tiles]
        self.assertEqual(len(names), 2)
        failed = reason is not None
        self.assertEqual(run.status, 127 if failed else 0, run.stdout + run.stderr)
        self.assertEqual(run.stdout, EXTRA_OUTPUT + support.expected_output(
            edition, run.maps_dir, BORDERS, SCALE, grid.announced(edition, *BORDERS, SCALE),
            "".join(message(run.maps_dir, name) for name in names) if failed else "",
            len(names) if failed else 0))
        if failed:
            self.assertEqual(run.stderr, "".join(
                "tilegrab: tile %s failed: %s\n" % (name, reason) for name in names))
            self.assertEqual(index, b"")
            self.assertEqual(files, sorted(["maps.txt", support.LOCK]))
        else:
            self.assertEqual(run.stderr, "")
            self.assertEqual(index.decode("ascii"), "".join(
                grid.index_line(edition, SCALE, lat, lon) for lat, lon in tiles))
            self.assertEqual(files, sorted(
                [name + ".png" for name in names] + ["maps.txt", support.LOCK]))
            self.assert_spliced_tiles_fetched_whole(names, requests, pictures)
        # No tile took longer than its bound: each failure came within it
        # of the one before, and the whole run within the bounds of all.
        before = 0.0
        for seconds, line in run.error_lines:
            self.assertLess(seconds - before, TILE_BOUND, line)
            before = seconds
        self.assertLess(run.seconds, TILE_BOUND * len(names))
        # Nothing outside the maps directory (no wget-log, no image under
        # its address's name), no working directory left in it (the
        # listings above), no wget or gif2png still running.
        self.assertEqual(left, [])
        self.assertEqual(run.left_running, [])

    def assert_spliced_tiles_fetched_whole(self, names, requests, pictures):
        """Each image's first answer was cut short; wget's own second try
        asked for the whole again, not for the rest by a Range, and the
        GIF of the two joined was fetched again whole: the PNG is the
        redrawn picture, whole."""
        images = [r for r in requests if r["kind"] != "page"]
        self.assertEqual([r for r in requests if "range" in r], [])
        self.assertEqual(len(images), 3 * len(names), [r["url"] for r in requests])
        options = routes.Options(image_host=support.IMAGE_HOST, mode="spliced")
        for at, name in enumerate(names):
            tries = images[3 * at:3 * at + 3]
            self.assertEqual(len({r["url"] for r in tries}), 1, tries)
            sent = routes.respond(tries[0]["url"], None, options, earlier=1)
            png = imagecheck.read_png(pictures[name + ".png"])
            self.assertTrue(png.rgb() == imagecheck.read_gif(sent.body).rgb(),
                            "%s: the PNG is not the redrawn picture" % name)


if __name__ == "__main__":
    unittest.main()
