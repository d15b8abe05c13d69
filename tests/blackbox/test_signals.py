"""SIGINT, SIGTERM and SIGHUP end a run at once: during a download,
during the pause after a tile and while a track's tiles are planned; a
download that outlasts --tile-timeout fails its tile."""
import os
import signal
import unittest

from doubles import Run, after_announcement
from tracks import gpx_text, write_file
from test_fetch import (DIRECT_TILES, GRID, LOCK, PAGE, SCRAPE_TILES, SIGNATURE,
                        direct_line, scrape_line)

MESSAGES = {signal.SIGINT: b"\n*** Interrupted.\n",
            signal.SIGTERM: b"\n*** Terminated.\n",
            # A closed terminal ends the run as SIGTERM does.
            signal.SIGHUP: b"\n*** Terminated.\n"}


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


class Signals(unittest.TestCase):
    def test_during_a_download(self):
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(signum).name):
                run = Run(self)
                # The second tile's download takes far longer than the test.
                run.env["TG_WGET_SLEEP"] = "0,600"
                proc = run.start("direct", GRID)
                run.wait_for(lambda: [p for p, _ in run.calls()].count("wget")
                             == 2)
                proc.send_signal(signum)
                out, _ = proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, 128 + signum)
                self.assertEqual(after_announcement(out), MESSAGES[signum])
                # The first tile's line is whole; the download was ended.
                self.assertEqual(run.index(), direct_line(*DIRECT_TILES[0]))
                self.assertTrue(gone(run.pids()[-1]))
                self.assertEqual([p for p, _ in run.calls()],
                                 ["wget", "gif2png", "wget"])

    def test_download_beyond_the_tile_timeout(self):
        # The first tile's download never ends: wget is stopped after the
        # tile's time, the tile fails with its reason, the second follows.
        run = Run(self)
        run.env["TG_WGET_SLEEP"] = "600"
        out, status = run.run("direct", GRID + ["--tile-timeout", "1"])
        self.assertEqual(status, 127, out)
        self.assertEqual(run.index(), direct_line(*DIRECT_TILES[1]))
        self.assertEqual(run.stderr,
                         b"tilegrab: tile %s failed: fetching the image: the "
                         b"tile's time (--tile-timeout) ran out; wget was "
                         b"stopped\n" % DIRECT_TILES[0][0].encode())
        self.assertTrue(gone(run.pids()[0]))
        self.assertEqual(sorted(os.listdir(run.path("maps"))),
                         sorted(["maps.txt", LOCK, DIRECT_TILES[1][0] + ".png"]))

    def test_what_the_download_was_writing_goes(self):
        # The direct edition's second GIF, and the scrape edition's page
        # file and second GIF, are left by nothing.
        cases = (("direct", [], 2, direct_line(*DIRECT_TILES[0])),
                 ("scrape", ["-si", SIGNATURE], 4, scrape_line(*SCRAPE_TILES[0])))
        for edition, args, wgets, first_line in cases:
            with self.subTest(edition=edition):
                run = Run(self)
                run.page(PAGE)
                calls = ",".join(["0"] * (wgets - 1) + ["1"])
                run.env.update(TG_WGET_PARTIAL=calls,
                               TG_WGET_SLEEP=calls.replace("1", "600"))
                proc = run.start(edition, GRID + args)
                self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                tiles = DIRECT_TILES if edition == "direct" else SCRAPE_TILES
                # Under way: the second GIF has its first bytes.
                # (In the run's working directory, which goes with them.)
                run.wait_for(lambda: run.work_path(tiles[1][0] + ".gif"))
                self.assertEqual(
                    [p for p, _ in run.calls()].count("wget"), wgets)
                if edition == "scrape":
                    self.assertTrue(run.work_path("tmp.htm"))
                proc.send_signal(signal.SIGINT)
                out, _ = proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, 130)
                self.assertEqual(run.index(), first_line)
                self.assertEqual(sorted(os.listdir(run.path("maps"))),
                                 sorted(["maps.txt", LOCK, tiles[0][0] + ".png"]))

    def test_during_the_pause(self):
        # Without -p the run pauses one second after each tile.
        grid = [a for a in GRID if a != "-p"]
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal.Signals(signum).name):
                run = Run(self)
                proc = run.start("direct", grid)
                index = run.path("maps", "maps.txt")
                run.wait_for(lambda: os.path.exists(index) and
                             os.path.getsize(index) > 0)
                proc.send_signal(signum)
                out, _ = proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, 128 + signum)
                self.assertEqual(after_announcement(out), MESSAGES[signum])
                self.assertEqual(run.index(), direct_line(*DIRECT_TILES[0]))
                # The second tile never started.
                self.assertEqual([p for p, _ in run.calls()],
                                 ["wget", "gif2png"])

    def test_while_a_tracks_tiles_are_planned(self):
        # A thin zigzag over the globe at the finest scale: a grid of
        # billions of tiles to look at, minutes of work without a stop.
        points = [(-85 if i % 2 == 0 else 85, -179.9 + 359.8 * i / 399)
                  for i in range(400)]
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal.Signals(signum).name):
                run = Run(self)
                track = write_file(run.dir, "zigzag.gpx", gpx_text(points))
                proc = run.start("direct", ["--track", track, "--width", "0",
                                            "-sc", "1500", "-p"])
                self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                # Half a second of work: well into the walk.
                run.wait_for(lambda: cpu_seconds(proc.pid) >= 0.5)
                proc.send_signal(signum)
                out, _ = proc.communicate(timeout=120)
                self.assertEqual(proc.returncode, 128 + signum)
                self.assertTrue(out.endswith(b"    " + MESSAGES[signum]), out)
                self.assertEqual(run.calls(), [])
                self.assertFalse(os.path.exists(run.path("maps")))


def cpu_seconds(pid):
    """The processor time a running process has used."""
    with open("/proc/%d/stat" % pid, encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


if __name__ == "__main__":
    unittest.main()
