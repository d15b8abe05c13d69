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
