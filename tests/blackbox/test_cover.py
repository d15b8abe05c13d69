"""An area's tiles against its rectangle.  Without --cover the tiles are the
grid's walk as it always was, and one line on standard error says how far
they fall short of the north border and how many lie wholly outside; with
--cover every point of the area lies on a tile's ground and no tile's
ground lies wholly outside it.  The walk and the grounds are worked out
here from the grid's numbers, independently of the program."""
import math
import re
import subprocess
import unittest

from doubles import Run
from harness import (EDITIONS, TIMEOUT, build_setting, no_programs_env, program,
                     scratch_dir)

# The grid's numbers (geo/footprint.h): degrees per unit of scale, the
# resolution multiplier, a tile's height in step bases; and the km in a
# degree of latitude (geo/local_plane.h).
GRID = {
    "direct": {"per_unit": 2.8e-06, "multiplier": 1.0, "height": 1.2},
    "scrape": {"per_unit": 1e-06, "multiplier": 1.5, "height": 1000.0 / 780.0},
}
KM_PER_DEGREE = 111.52653920243766

# Rectangles as given on the command line: notation, south, west, north,
# east and the scales asked for.
RECTANGLES = [
    ("Dd", "46.8", "7.8", "47.2", "8.4", "100000"),
    ("Dd", "47", "8", "48", "9", "300000"),
    ("Dd", "-0.3", "-0.4", "0.25", "0.5", "100000"),
    ("Dd", "-1", "10", "-0.9", "10.05", "50000"),
    ("DM", "65.00", "10.00", "65.30", "11.15", "200000"),
    ("DM", "46.48", "7.48", "47.12", "8.24", "100000,300000"),
    ("Dd", "65", "179.5", "65.4", "180.6", "100000"),
    ("DM", "-0.10", "179.50", "0.20", "180.40", "75000"),
]


def degrees(text, notation):
    value = float(text)
    if notation == "Dd":
        return value
    whole = float(math.trunc(value))
    return whole + (value - whole) / 0.6


def steps(edition, actual):
    g = GRID[edition]
    base = actual * g["per_unit"] * g["multiplier"]
    if edition == "direct":
        lat_step = (base - base / 10.0) * 1.2
    else:
        m = base * 1000.0
        lat_step = (m - m / 10.0) / 780.0
    lon_divider = 10.0 * g["multiplier"] / 1.5
    return base, lat_step, lon_divider


def lon_step(base, lon_divider, lat):
    return (base - base / lon_divider) * (1.25 / abs(math.cos(lat * math.pi / 180)))


def walk(edition, actual, south, west, north, east):
    """The walk: rows from the south border up to below the north one, each
    from the west border to its first tile at or past the east border."""
    base, lat_step, divider = steps(edition, actual)
    tiles = []
    lat = south
    while lat < north:
        step = lon_step(base, divider, lat)
        lon = west
        tiles.append((lat, lon))
        while lon < east:
            lon += step
            tiles.append((lat, lon))
        lat += lat_step
    return tiles


def ground(edition, actual, lat, lon):
    g = GRID[edition]
    base = actual * g["per_unit"] * g["multiplier"]
    half_height = base * g["height"] / 2
    half_width = base * (1.25 / abs(math.cos(lat * math.pi / 180))) / 2
    return lat - half_height, lat + half_height, lon - half_width, lon + half_width


def wrapped(lon):
    return math.remainder(lon, 360.0) if lon < -180 or lon > 180 else lon


def name(edition, actual, lat, lon):
    prefix = "m%d-%.4f-%.4f" % (round(actual / 1000.0), lat, lon)
    return prefix


def parse_list(out):
    """The scales' actual scales and tiles of a --list run."""
    scales = []
    for line in out.decode().splitlines():
        found = re.search(r"actual scale=(\d+)", line)
        if found:
            scales.append((int(found.group(1)), []))
        elif re.match(r"m\d+-", line):
            tile_name, lat, lon = line.split(" ")
            scales[-1][1].append((tile_name, float(lat), float(lon)))
    return scales


class CoverTest(unittest.TestCase):
    def run_list(self, edition, rectangle, *extra):
        notation, south, west, north, east, scales = rectangle
        args = ["-f", notation, "-sla", south, "-slo", west, "-ela", north,
                "-elo", east, "--scales", scales, "--list", *extra]
        run = subprocess.run(program(edition) + args, cwd=scratch_dir(self),
                             env=no_programs_env(self), stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=TIMEOUT, check=False)
        self.assertEqual(run.returncode, 0, run.stderr)
        area = tuple(degrees(v, notation) for v in (south, west, north, east))
        return run, area

    def test_without_cover_the_walk_is_as_always_and_the_note_counts(self):
        for edition in EDITIONS:
            for rectangle in RECTANGLES:
                with self.subTest(edition=edition, rectangle=rectangle):
                    run, (south, west, north, east) = self.run_list(edition, rectangle)
                    parts = []
                    for actual, tiles in parse_list(run.stdout):
                        walked = walk(edition, actual, south, west, north, east)
                        self.assertEqual(
                            ["%s %.6f %.6f" % t for t in tiles],
                            ["%s %.6f %.6f" % (name(edition, actual, lat, wrapped(lon)),
                                               lat, wrapped(lon))
                             for lat, lon in walked])
                        outside = 0
                        top = -90.0
                        for lat, lon in walked:
                            s, n, w, e = ground(edition, actual, lat, lon)
                            outside += w >= east or e <= west or s >= north or n <= south
                            top = max(top, n)
                        gap = max(min(north, 90.0) - top, 0.0) * KM_PER_DEGREE
                        if gap == 0 and outside == 0:
                            continue
                        part = " at actual scale %d" % actual
                        if gap > 0:
                            part += " the tiles end %.3g km short of the north border" % gap
                        if gap > 0 and outside > 0:
                            part += " and"
                        if outside > 0:
                            part += " %d tile%s only ground outside the area" % (
                                outside, " shows" if outside == 1 else "s show")
                        parts.append(part)
                    notes = [line for line in run.stderr.decode().splitlines()
                             if "--cover" in line]
                    if parts:
                        self.assertEqual(notes, [
                            "tilegrab:" + ";".join(parts) +
                            "; --cover fetches tiles that cover all of it and none outside."])
                    else:
                        self.assertEqual(notes, [])

    def test_with_cover_every_point_is_covered_and_no_tile_lies_outside(self):
        slack = 1e-6  # the listed centres' six decimals
        for edition in EDITIONS:
            for rectangle in RECTANGLES:
                with self.subTest(edition=edition, rectangle=rectangle):
                    run, (south, west, north, east) = self.run_list(
                        edition, rectangle, "--cover")
                    self.assertNotIn(b"--cover", run.stderr)
                    middle = (west + east) / 2
                    for actual, tiles in parse_list(run.stdout):
                        grounds = []
                        for tile_name, lat, lon in tiles:
                            # Back to the area's own turn of the earth.
                            lon += 360.0 * round((middle - lon) / 360.0)
                            s, n, w, e = ground(edition, actual, lat, lon)
                            self.assertFalse(
                                w >= east + slack or e <= west - slack or
                                s >= north + slack or n <= south - slack,
                                "%s lies wholly outside" % tile_name)
                            grounds.append((s, n, w, e))
                        samples = 30
                        for i in range(samples + 1):
                            lat = south + (north - south) * i / samples
                            for j in range(samples + 1):
                                lon = west + (east - west) * j / samples
                                self.assertTrue(
                                    any(s - slack <= lat <= n + slack and
                                        w - slack <= lon <= e + slack
                                        for s, n, w, e in grounds),
                                    "%.5f %.5f at scale %d lies on no tile" % (
                                        lat, lon, actual))
                        # The same grid: the names the walk gives, and one
                        # row more at most, north of the walk's rows.
                        walked = walk(edition, actual, south, west, north, east)
                        names = {name(edition, actual, lat, wrapped(lon))
                                 for lat, lon in walked}
                        extra = {lat for tile_name, lat, lon in tiles
                                 if tile_name not in names}
                        self.assertLessEqual(len(extra), 1, extra)
                        for lat in extra:
                            self.assertGreater(lat, max(t[0] for t in walked))
    def test_a_covered_run_fetches_its_list_and_resumes_it(self):
        # Two scales, fetched, then taken up again: every tile indexed is
        # one the list shows, in its order, the announcement counts them,
        # and a resumed run leaves them all alone.
        rectangle = ("Dd", "46.8", "7.8", "47.2", "8.4", "100000,300000")
        notation, south, west, north, east, scales = rectangle
        args = ["-f", notation, "-sla", south, "-slo", west, "-ela", north,
                "-elo", east, "--scales", scales, "--cover", "-p"]
        page = (b'<img src="http://' + build_setting("TILEGRAB_IMAGE_HOST").encode() +
                b'/cs/t_W500H300.gif">')
        for edition in EDITIONS:
            with self.subTest(edition=edition):
                run = Run(self, quick=True)
                run.page(page)
                listed, status = run.run(edition, args + ["--list"])
                self.assertEqual(status, 0, listed)
                scales_listed = parse_list(listed)
                names = [t[0] for _, tiles in scales_listed for t in tiles]
                out, status = run.run(edition, args)
                self.assertEqual(status, 0, out)
                # Each scale announces the tiles it fetches.
                self.assertEqual(
                    [int(n) for n in re.findall(rb"download about (\d+) file", out)],
                    [len(tiles) for _, tiles in scales_listed])
                self.assertEqual(
                    [line.split(b" ")[1][:-len(b".png")].decode()
                     for line in run.index().split(b"\r\n") if line], names)
                self.assertNotIn(b"--cover", run.stderr)
                out, status = run.run(edition, args + ["--resume"])
                self.assertEqual(status, 0, out)
                self.assertEqual(run.stderr, b"tilegrab: %d of %d tiles skipped: already in "
                                 b"maps/maps.txt with their PNG.\n" % (len(names), len(names)))


class NoSizeTest(unittest.TestCase):
    """An area of no size fetches nothing and ends as it always did, and one
    line on standard error names its equal borders."""

    def test_the_equal_borders_are_named(self):
        lat = "the south and north borders are both 47.000 degrees"
        lon = "the west and east borders are both 8.000 degrees"
        cases = [
            (["-sla", "47", "-ela", "47.5", "-slo", "8", "-elo", "8"], lon),
            (["-sla", "47", "-ela", "47", "-slo", "8", "-elo", "8.5"], lat),
            (["-la", "47", "-lo", "8", "-a", "0"], lat + ", " + lon),
        ]
        for edition in EDITIONS:
            for area, equal in cases:
                with self.subTest(edition=edition, area=area):
                    run = Run(self)
                    out, status = run.run(edition, ["-f", "Dd"] + area)
                    self.assertEqual(status, 0, out)
                    self.assertIn(b"You are about to download about 0 file(s).", out)
                    self.assertEqual(run.stderr, (
                        "tilegrab: the area has no size (%s), so no tile is fetched; "
                        "give borders that differ.\n" % equal).encode())
                    self.assertEqual(run.calls(), [])


if __name__ == "__main__":
    unittest.main()
