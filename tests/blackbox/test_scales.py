"""Several scales in one run ("--scales S1,S2,..."), against runs with "-sc"
one scale at a time in the same maps directory."""
import os
import re
import unittest

from doubles import Run
from harness import EDITIONS, build_setting, run_isolated
from tracks import gpx_text, write_file

PAGE = (b'<img src="http://' + build_setting("TILEGRAB_IMAGE_HOST").encode() +
        b'/cs/t_W500H300.gif">')
FAILCOUNT = re.compile(rb"\nFailcount: (\d+)\n\Z")
# Where the coordinate line of a run's output begins.
COORDINATE_LINE = re.compile(rb"^  (Start Latitude|Longitude)=", re.M)
TILES_LINE = re.compile(rb"\nTiles: (\d+)\n\Z")
# One plain progress line: the tile's place in the run, its name.
PROGRESS_LINE = re.compile(rb"^tile (\d+)/(\d+) (\S+), 0 failed")

AREAS = {
    "borders": ["-f", "Dd", "-sla", "47", "-ela", "47.5", "-slo", "8",
                "-elo", "8.5"],
    "centre": ["-f", "Dd", "-la", "47.2", "-lo", "8.3", "-a", "10"],
    "track": None,  # a short track, written for each run
}


def split_end(test, out):
    """(what a run printed before its failure count, the count)."""
    match = FAILCOUNT.search(out)
    test.assertIsNotNone(match, out)
    return out[:match.start()], int(match.group(1))


def split_list_end(test, out):
    """(what --list printed before its count, the count)."""
    match = TILES_LINE.search(out)
    test.assertIsNotNone(match, out)
    return out[:match.start() + 1], int(match.group(1))


def skipped(n, total):
    return (b"tilegrab: %d of %d tiles skipped: already in maps/maps.txt "
            b"with their PNG.\n" % (n, total))


COVER_NOTE = re.compile(rb"\Atilegrab: at actual scale [^\n]*; --cover fetches tiles that "
                        rb"cover all of it and none outside\.\n")


def after_cover_note(stderr):
    """Standard error after the note on what the walks miss of the area or
    fetch beyond it (test_cover.py checks its numbers), which comes first
    when there is one."""
    note = COVER_NOTE.match(stderr)
    return stderr[note.end():] if note else stderr


def index_names(run):
    """The tile names of the map index (without ".png"), in its order."""
    return [line.split(b" ")[1][:-len(b".png")]
            for line in run.index().split(b"\r\n") if line]


def from_coordinate_line(test, out):
    match = COORDINATE_LINE.search(out)
    test.assertIsNotNone(match, out)
    return out[match.start():]


class ScalesTest(unittest.TestCase):
    def new_run(self, edition):
        run = Run(self)
        if edition == "scrape":
            run.page(PAGE)
        # One download fails: its tile counts once, wherever it falls.
        run.env["TG_WGET_STATUS"] = "1"
        return run

    def area_args(self, run, area):
        if AREAS[area] is not None:
            return AREAS[area]
        # Beside the maps directory, named alike in every run.
        if not os.path.exists(run.path("trip.gpx")):
            write_file(run.cwd, "trip.gpx",
                       gpx_text([(47.21, 8.31), (47.26, 8.52)]))
        return ["--track", "trip.gpx", "--width", "3"]

    def check(self, edition, area, scales, alone):
        """A run with "--scales `scales`" against runs with "-sc" and each
        value of `alone` in turn, in one maps directory."""
        one_by_one = self.new_run(edition)
        outs = []
        for scale in alone:
            out, _ = one_by_one.run(edition, self.area_args(one_by_one, area)
                                    + ["-sc", scale, "-p"])
            outs.append(out)
        together = self.new_run(edition)
        out, status = together.run(edition, self.area_args(together, area) +
                                   ["--scales", scales, "-p"])

        # The same programs started, the same files, the same index.
        self.assertEqual(together.calls(), one_by_one.calls())
        self.assertEqual(sorted(os.listdir(together.path("maps"))),
                         sorted(os.listdir(one_by_one.path("maps"))))
        self.assertEqual(together.index(), one_by_one.index())
        # Each scale's output as its run printed it, from the coordinate
        # line on for the later ones, and one failure count for all.
        expected, failures = split_end(self, outs[0])
        for later in outs[1:]:
            text, count = split_end(self, from_coordinate_line(self, later))
            expected += text
            failures += count
        self.assertEqual(out, expected + b"\nFailcount: %d\n" % failures)
        self.assertEqual(status, 127 if failures else 0)
        return together

    def test_each_scale_as_its_own_run(self):
        for edition in EDITIONS:
            for area in AREAS:
                with self.subTest(edition=edition, area=area):
                    run = self.check(edition, area, "100000,300000",
                                     ["100000", "300000"])
                    # Both scales' tiles were fetched.
                    scales = {line.split(b" ")[2] for line in
                              run.index().split(b"\r\n") if line}
                    self.assertEqual(len(scales), 2, run.index())

    def test_scales_that_give_the_same_maps_are_fetched_once(self):
        cases = [
            ("direct", "300000,290000,300000", ["300000"]),
            ("scrape", "300000,290000,300000", ["300000"]),
            # One zoom level of the agent for both.
            ("direct", "100000,150000", ["100000"]),
            ("scrape", "100000,150000", ["100000", "150000"]),
            # 200000 is zoom level 50 like 300000, 150000 25 like 100000.
            ("direct", "300000,100000,150000,200000", ["300000", "100000"]),
        ]
        for edition, scales, alone in cases:
            with self.subTest(edition=edition, scales=scales):
                self.check(edition, "borders", scales, alone)

    def quick_run(self, edition, area):
        """The quick doubles, which fetch every tile, and the area's
        arguments."""
        run = Run(self, quick=True)
        if edition == "scrape":
            run.page(PAGE)
        return run, self.area_args(run, area)

    def test_a_list_of_several_scales(self):
        cases = [
            ("100000,300000", ["100000", "300000"]),
            # A scale that gives the maps of an earlier one is listed once.
            ("300000,290000,100000", ["300000", "100000"]),
        ]
        for edition in EDITIONS:
            for area in AREAS:
                for scales, alone in cases:
                    with self.subTest(edition=edition, area=area,
                                      scales=scales):
                        self.check_list(edition, area, scales, alone)

    def check_list(self, edition, area, scales, alone):
        """--list with "--scales `scales`" against --list with "-sc" and
        each value of `alone`, and against the run it lists."""
        run, args = self.quick_run(edition, area)
        before = os.listdir(run.cwd)
        outs = [run.run(edition, args + ["-sc", scale, "--list"])[0]
                for scale in alone]
        out, status = run.run(edition, args + ["--scales", scales, "--list"])
        self.assertEqual(status, 0, out)
        # Each scale's reports and tiles as its own list printed them, the
        # later ones from the coordinate line on, and one count for all.
        expected, total = split_list_end(self, outs[0])
        for later in outs[1:]:
            text, count = split_list_end(self,
                                         from_coordinate_line(self, later))
            expected += text
            total += count
        self.assertEqual(out, expected + b"Tiles: %d\n" % total)
        self.assertGreater(total, len(alone))
        # Nothing fetched, nothing created.
        self.assertEqual(os.listdir(run.cwd), before)
        # The tiles listed are those the run fetches, in its order.
        listed = [line.split(b" ")[0] for line in out.split(b"\n")
                  if re.match(rb"^\S+ -?\d+\.\d{6} -?\d+\.\d{6}$", line)]
        self.assertEqual(len(listed), total)
        out, status = run.run(edition, args + ["--scales", scales, "-p"])
        self.assertEqual(status, 0, out)
        self.assertEqual(index_names(run), listed)

    def pngs(self, run):
        return [name for name in os.listdir(run.path("maps"))
                if name.endswith(".png")]

    def set_back(self, run):
        """Gives every PNG a time long past, so that any PNG written again
        shows."""
        for name in self.pngs(run):
            os.utime(run.path("maps", name), ns=(10**9, 10**9))

    def written_again(self, run):
        return [name for name in self.pngs(run)
                if os.stat(run.path("maps", name)).st_mtime_ns != 10**9]

    def test_resume_spans_every_scale(self):
        for edition in EDITIONS:
            for area in AREAS:
                with self.subTest(edition=edition, area=area):
                    run, args = self.quick_run(edition, area)
                    both = args + ["--scales", "100000,300000", "-p",
                                   "--resume"]
                    # The first scale alone, then both: the second run
                    # skips what the first fetched and fetches the rest.
                    out, status = run.run(edition, args + ["-sc", "100000",
                                                           "-p", "--resume"])
                    self.assertEqual(status, 0, out)
                    first = len(index_names(run))
                    self.set_back(run)
                    out, status = run.run(edition, both)
                    self.assertEqual(status, 0, out)
                    total = len(index_names(run))
                    self.assertEqual(
                        sorted(self.written_again(run)),
                        sorted(name.decode() + ".png"
                               for name in index_names(run)[first:]))
                    self.assertGreater(total, first)
                    self.assertEqual(len(set(index_names(run))), total)
                    self.assertEqual(after_cover_note(run.stderr), skipped(first, total))
                    # Then every tile of both is left alone.
                    self.assertEqual(len(self.pngs(run)), total)
                    self.set_back(run)
                    index = run.index()
                    again, status = run.run(edition, both)
                    self.assertEqual((status, again), (0, out))
                    self.assertEqual(after_cover_note(run.stderr), skipped(total, total))
                    self.assertEqual(run.index(), index)
                    self.assertEqual(self.written_again(run), [])

    def test_progress_counts_every_scale(self):
        for edition in EDITIONS:
            for area in AREAS:
                with self.subTest(edition=edition, area=area):
                    run, args = self.quick_run(edition, area)
                    out, status = run.run(edition, args + [
                        "--scales", "100000,300000", "-p", "--progress"])
                    self.assertEqual(status, 0, out)
                    names = index_names(run)
                    lines = after_cover_note(run.stderr).split(b"\n")
                    self.assertEqual(lines.pop(), b"")
                    shown = [PROGRESS_LINE.match(line) for line in lines]
                    self.assertTrue(all(shown), run.stderr)
                    # One line per tile, numbered through the whole run
                    # out of the tiles of both scales.
                    self.assertEqual(
                        [(int(m.group(1)), int(m.group(2)), m.group(3))
                         for m in shown],
                        [(i + 1, len(names), name)
                         for i, name in enumerate(names)])
                    self.assertEqual(len(set(names)), len(names))

    def test_a_malformed_list_is_refused(self):
        tail = (b". Give whole numbers separated by commas, such as "
                b"--scales 100000,300000.\n")
        for edition in EDITIONS:
            for value in ("100000,,300000", "", "100000,", "1e5",
                          "100000;300000", "big"):
                with self.subTest(edition=edition, value=value):
                    out, status, cwd = run_isolated(
                        self, edition, AREAS["borders"] +
                        ["--scales", value])
                    self.assertEqual(out, b"\n*** Bad --scales list: " +
                                     value.encode() + tail)
                    self.assertEqual(status, 16)
                    self.assertEqual(os.listdir(cwd), [])


if __name__ == "__main__":
    unittest.main()
