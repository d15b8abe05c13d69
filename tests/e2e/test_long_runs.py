"""Long runs end to end: --list names the tiles the run then fetches, and a
run interrupted by SIGINT and started again with --resume fetches only the
rest, leaving one index line per tile."""

import os
import signal
import subprocess
import time
import unittest

import support  # first: it puts the map service's modules on the path
import grid

SCALE = 300000
# About thirty tiles in either edition.
AREAS = {"direct": (grid.DIRECT, (47.0, 8.0, 49.4, 11.8)),
         "scrape": (grid.SCRAPE, (47.0, 8.0, 49.2, 11.5))}


def names_of(edition, tiles):
    return [grid.tile_name(edition, SCALE, lat, lon) for lat, lon in tiles]


def wait_for_lines(path, lines, proc, timeout=60):
    """Until the map index holds `lines` lines, or the run has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and proc.poll() is None:
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read().count(b"\r\n") >= lines:
                    return
        time.sleep(0.02)
    raise AssertionError("the run never indexed %d tiles" % lines)


class ListTest(unittest.TestCase):
    def test_the_list_is_what_the_run_fetches(self):
        for name, (edition, borders) in AREAS.items():
            with self.subTest(edition=name):
                work = support.workdir(self)
                tools = support.Tools(work)
                args = support.border_args(borders, SCALE) + ["-p"]
                with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
                    listed = support.run_tilegrab(name, tools, service.proxy, work,
                                                  args + ["--list"])
                    self.assertEqual(service.requests(), [])
                    self.assertFalse(os.path.exists(listed.maps_dir))
                    run = support.run_tilegrab(name, tools, service.proxy, work, args)
                # Only the note on the tiles the walk fetches beyond the
                # area, the same for the list and the run.
                self.assertEqual(listed.status, 0, listed.stderr)
                self.assertRegex(listed.stderr, r"\A(tilegrab: at actual scale [^\n]*; --cover "
                                 r"fetches tiles that cover all of it and none outside\.\n)?\Z")
                self.assertEqual(run.status, 0, run.stdout + run.stderr)
                self.assertEqual(run.stderr, listed.stderr)

                tiles = grid.tiles(edition, *borders, SCALE)
                self.assertEqual(len(tiles), 30)
                # The usual reports, up to the scale report; then the tiles.
                planning = run.stdout[:run.stdout.index("You are about to download")]
                self.assertEqual(listed.stdout, planning + "".join(
                    "%s %.6f %.6f\n" % (tile, lat, lon)
                    for tile, (lat, lon) in zip(names_of(edition, tiles), tiles)) +
                    "Tiles: 30\n")
                listed_names = [line.split()[0] for line in
                                listed.stdout[len(planning):].splitlines()[:-1]]
                indexed = [line.split()[1][:-len(".png")] for line in
                           run.read("maps.txt").decode("ascii").splitlines()]
                self.assertEqual(listed_names, indexed)


class ResumeTest(unittest.TestCase):
    def test_interrupted_then_resumed(self):
        for name, (edition, borders) in AREAS.items():
            with self.subTest(edition=name):
                work = support.workdir(self)
                tools = support.Tools(work)
                maps_dir = os.path.join(work, "maps")
                index = os.path.join(maps_dir, "maps.txt")
                args = support.border_args(borders, SCALE) + ["-p", "--resume"]
                tiles = grid.tiles(edition, *borders, SCALE)
                with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
                    proc = subprocess.Popen(
                        support.program(name) + args + ["-md", maps_dir], cwd=work,
                        env=tools.env(service.proxy), stdin=subprocess.DEVNULL,
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                    wait_for_lines(index, 5, proc)
                    proc.send_signal(signal.SIGINT)
                    out, _ = proc.communicate(timeout=30)
                    self.assertEqual(proc.returncode, 130, out)
                    with open(index, "rb") as f:
                        done = f.read().count(b"\r\n")
                    self.assertLess(done, len(tiles))
                # A service of its own, so that its log holds this run only.
                with support.MapService(work, "--image-host", support.IMAGE_HOST) as service:
                    run = support.run_tilegrab(name, tools, service.proxy, work, args)
                    requests = service.requests()
                self.assertEqual(run.status, 0, run.stdout + run.stderr)
                self.assertTrue(run.stdout.endswith("\nFailcount: 0\n"), run.stdout)
                lines = run.stderr.splitlines(True)
                if len(lines) == 2:
                    self.assertTrue(lines.pop(0).startswith("tilegrab: at actual scale "),
                                    run.stderr)
                self.assertEqual("".join(lines), "tilegrab: %d of %d tiles skipped: already in "
                                 "%s/maps.txt with their PNG.\n" % (done, len(tiles), maps_dir))
                # Only the tiles not yet indexed were fetched, in order.
                fetched = [r for r in requests if r["kind"] != "page"]
                self.assertEqual(len(fetched), len(tiles) - done)
                for request, (lat, lon) in zip(fetched, tiles[done:]):
                    self.assertIn("%f" % lat, request["url"])
                    self.assertIn("%f" % lon, request["url"])
                # One line per tile, in the walk's order; the PNGs, the
                # lock and nothing else.
                self.assertEqual(run.read("maps.txt").decode("ascii"), "".join(
                    grid.index_line(edition, SCALE, lat, lon) for lat, lon in tiles))
                self.assertEqual(run.files(), sorted(
                    [tile + ".png" for tile in names_of(edition, tiles)]
                    + ["maps.txt", support.LOCK]))


if __name__ == "__main__":
    unittest.main()
